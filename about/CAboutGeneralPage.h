#pragma once

#include "toolkit/PropertySheet.h"

#include <QIcon>
#include <QString>

#include <functional>

class CXTHyperLink;
class QLabel;

// Where the General page finds the program's file and its icon; tests point
// them elsewhere.
struct GeneralPageSources {
    std::function<QString()> programFilePath;
    std::function<QIcon()> applicationIcon;

    static GeneralPageSources Program();
};

// The About sheet's first page, template 101: product name and version, the
// copyright and legal notice, the application icon and the home-page link.
class CAboutGeneralPage : public PropertyPage {
    Q_OBJECT
public:
    explicit CAboutGeneralPage(const QString& homePageAddress,
                               GeneralPageSources sources = GeneralPageSources::Program());

protected:
    bool OnInitDialog() override;

private:
    void DoDataExchange();

    QString m_homePageAddress;
    GeneralPageSources m_sources;
    CXTHyperLink* m_homePageLink = nullptr;
    QLabel* m_icon = nullptr;
};
