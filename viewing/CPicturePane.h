#pragma once

#include "toolkit/CommandMap.h"

#include <QStringList>
#include <QWidget>

// The main frame's client pane: the browsing state and the picture.
class CPicturePane : public QWidget {
    Q_OBJECT
public:
    static constexpr std::uint16_t ID_FILE_CLOSE = 57602;

    explicit CPicturePane(QWidget* parent = nullptr);

    const CommandMap& commandMap() const { return m_commands; }

    void ClosePicture();

    QStringList folderList;
    int currentPosition = 0;
    QString currentPath;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CommandMap m_commands;
};
