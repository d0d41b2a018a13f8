#pragma once

#include "platform/instances/NamedMutex.h"
#include "platform/instances/NamedSection.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>

struct InstanceBlock;

// One copy per login session: every running copy registers its process id in
// a table shared under names built from the instance name, and a start that
// finds itself beyond the allowed number brings the earliest other copy's
// window forward and ends.
class COXInstanceManager {
public:
    // Creates (or joins) the shared table and registers this process. When
    // its objects cannot be had (no private folder of the user's own), the
    // copy runs without the one-copy rule and says why once on standard
    // error: someone else's files must never keep the viewer from starting.
    COXInstanceManager(const QString& instanceName, std::uint32_t additionalSize);
    virtual ~COXInstanceManager();
    COXInstanceManager(const COXInstanceManager&) = delete;
    COXInstanceManager& operator=(const COXInstanceManager&) = delete;

    // True when this copy must end. With activateOther, the earliest other
    // registered copy is first asked to bring its window forward.
    bool CheckInstanceLimit(bool activateOther);

    // The names all copies meet under.
    static QString InstanceListMutexName(const QString& instanceName);
    static QString AdditionalMutexName(const QString& instanceName);
    static QString FileMapName(const QString& instanceName);

private:
    template <typename Work>
    bool RunOnBlock(Work work);
    QString CreateSection();
    void RemoveCurrentProcess();

    QString m_instanceName;
    std::uint32_t m_blockViewSize;
    std::uint32_t m_additionalSize;
    platform::NamedMutex m_instanceListMutex;
    platform::NamedMutex m_additionalMutex;
    std::unique_ptr<platform::NamedSection> m_section;
    InstanceBlock* m_blockView = nullptr;
    void* m_additionalView = nullptr;
    // Taken at construction: the toolkit clears the desktop's variables
    // when the application object starts.
    QByteArray m_activationToken;
};
