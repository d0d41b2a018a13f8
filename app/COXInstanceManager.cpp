#include "app/COXInstanceManager.h"

#include "app/InstanceBlock.h"
#include "platform/instances/WindowRaiseRequest.h"

#include <QDeadlineTimer>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <thread>
#include <unistd.h>

namespace {

std::uint32_t CurrentProcessId()
{
    return static_cast<std::uint32_t>(::getpid());
}

// How often a start looks again for an earlier copy's window.
constexpr std::chrono::milliseconds kWindowPoll{100};

void WarnRunningWithoutRule(const QString& why)
{
    std::fprintf(stderr, "Lumora starts without its one-copy rule: %s\n", qPrintable(why));
}

void WarnStartingBeside(const std::vector<std::uint32_t>& asked, std::chrono::milliseconds waited)
{
    QStringList ids;
    for (const std::uint32_t id : asked)
        ids << QString::number(id);
    // In seconds written the same in every language, as the rest of the line.
    const QString seconds = QString::number(std::chrono::duration<double>(waited).count(), 'f', 1);
    std::fprintf(stderr, "Lumora starts although a copy is registered as running: no window of process %s came within %s s\n",
                 qPrintable(ids.join(QStringLiteral(", "))), qPrintable(seconds));
}

}  // namespace

QString COXInstanceManager::InstanceListMutexName(const QString& instanceName)
{
    return QStringLiteral("COXInstanceManager_InstanceList_Mutex_") + instanceName;
}

QString COXInstanceManager::AdditionalMutexName(const QString& instanceName)
{
    return QStringLiteral("COXInstanceManager_Additional_Mutex_") + instanceName;
}

QString COXInstanceManager::FileMapName(const QString& instanceName)
{
    return QStringLiteral("COXInstanceManager_FileMap_") + instanceName;
}

COXInstanceManager::COXInstanceManager(const QString& instanceName, std::uint32_t additionalSize)
    : m_instanceName(instanceName),
      m_blockViewSize(platform::roundUpToGranularity(sizeof(InstanceBlock))),
      m_additionalSize(platform::roundUpToGranularity(additionalSize)),
      m_instanceListMutex(InstanceListMutexName(instanceName)),
      m_additionalMutex(AdditionalMutexName(instanceName)),
      m_activationToken(platform::startupActivationToken())
{
    for (const platform::NamedMutex* mutex : {&m_instanceListMutex, &m_additionalMutex}) {
        if (!mutex->valid()) {
            WarnRunningWithoutRule(mutex->error());
            return;
        }
    }
    if (const QString why = CreateSection(); !why.isEmpty()) {
        WarnRunningWithoutRule(why);
        return;
    }
    RunOnBlock([](InstanceBlock& block) { RegisterInstance(block, CurrentProcessId()); });
}

COXInstanceManager::~COXInstanceManager()
{
    EndRegistration();
    if (m_additionalView)
        platform::NamedSection::unmap(m_additionalView, m_additionalSize);
    platform::NamedMutexLocker guard(m_instanceListMutex);
    if (m_section)
        m_section->close(guard);
}

bool COXInstanceManager::CheckInstanceLimit(bool activateOther)
{
    const QDeadlineTimer deadline(m_windowWait);
    for (;;) {
        const Verdict verdict = CheckOnce(activateOther);
        if (!verdict.exceeded || verdict.raised || !activateOther)
            return verdict.exceeded;
        if (deadline.hasExpired()) {
            WarnStartingBeside(verdict.asked, m_windowWait);
            return false;
        }
        // Outside the lock, so the copy we wait for can go on with the table.
        std::this_thread::sleep_for(kWindowPoll);
    }
}

// The earliest other copy is asked first, as it always was; when it does
// not answer, the later ones are, so a copy that hangs without a window
// does not make every later start open one more.
COXInstanceManager::Verdict COXInstanceManager::CheckOnce(bool activateOther)
{
    Verdict verdict;
    RunOnBlock([&](InstanceBlock& block) {
        const std::uint32_t self = CurrentProcessId();
        verdict.exceeded = IsInstanceLimitExceeded(block, self);
        if (!verdict.exceeded || !activateOther)
            return;
        const std::uint32_t target = ActivationTarget(block, self);
        if (target)
            verdict.asked.push_back(target);
        for (const std::uint32_t id : EarlierInstances(block, self)) {
            if (id != target)
                verdict.asked.push_back(id);
        }
        verdict.raised = std::any_of(verdict.asked.begin(), verdict.asked.end(), [this](std::uint32_t id) {
            return platform::requestWindowRaise(m_instanceName, id, m_activationToken);
        });
    });
    return verdict;
}

// The section is created, and a fresh table filled in, in one span under the
// instance-list mutex, so a copy starting at the same moment either finds
// the finished table or makes it itself. A fresh table means every earlier
// copy has gone, so window sockets that nobody answers on are theirs,
// left by copies that were killed. Answers why there is no section.
QString COXInstanceManager::CreateSection()
{
    platform::NamedMutexLocker guard(m_instanceListMutex);
    auto section = std::make_unique<platform::NamedSection>(
        FileMapName(m_instanceName), std::size_t{m_blockViewSize} + m_additionalSize, guard);
    if (!section->valid())
        return section->error();
    m_section = std::move(section);
    if (m_section->alreadyExisted())
        return {};
    if (void* view = m_section->map(m_blockViewSize)) {
        InitialiseInstanceBlock(*static_cast<InstanceBlock*>(view));
        platform::NamedSection::unmap(view, m_blockViewSize);
    }
    platform::clearUnansweredWindowSockets(m_instanceName);
    return {};
}

// Map, lock, work, unmap, release: the one way every operation reaches the
// table. False when there is no section or no view.
template <typename Work>
bool COXInstanceManager::RunOnBlock(Work work)
{
    if (!m_section)
        return false;
    void* view = m_section->map(m_blockViewSize);
    if (!view)
        return false;
    platform::NamedMutexLocker lock(m_instanceListMutex);
    if (!lock.locked()) {
        platform::NamedSection::unmap(view, m_blockViewSize);
        return false;
    }
    m_blockView = static_cast<InstanceBlock*>(view);
    work(*m_blockView);
    platform::NamedSection::unmap(view, m_blockViewSize);
    m_blockView = nullptr;
    return true;
}

void COXInstanceManager::EndRegistration()
{
    RunOnBlock([](InstanceBlock& block) { RemoveInstance(block, CurrentProcessId()); });
}
