#pragma once

#include "platform/instances/NamedMutex.h"
#include "platform/instances/NamedSection.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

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
    // registered copy is first asked to bring its window forward; a copy
    // still starting up is given until the window wait to show its window,
    // and when no earlier copy shows one by then, this copy goes on after
    // all and says why once on standard error: a copy that hangs without a
    // window must never keep the viewer from starting.
    bool CheckInstanceLimit(bool activateOther);

    // How long a start waits for an earlier copy's window.
    static constexpr std::chrono::milliseconds DefaultWindowWait{5000};
    void setWindowWait(std::chrono::milliseconds wait) { m_windowWait = wait; }

    // Takes this copy out of the table before the destruction does, once
    // nothing of it is left that a later start could bring forward.
    void EndRegistration();

    // The names all copies meet under.
    static QString InstanceListMutexName(const QString& instanceName);
    static QString AdditionalMutexName(const QString& instanceName);
    static QString FileMapName(const QString& instanceName);

private:
    template <typename Work>
    bool RunOnBlock(Work work);
    QString CreateSection();
    // One look at the table: whether this copy must end and, when it must,
    // which earlier copies were asked to come forward and whether one took
    // the request.
    struct Verdict {
        bool exceeded = false;
        bool raised = false;
        std::vector<std::uint32_t> asked;
    };
    Verdict CheckOnce(bool activateOther);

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
    std::chrono::milliseconds m_windowWait = DefaultWindowWait;
};
