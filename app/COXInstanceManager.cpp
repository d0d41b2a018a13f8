#include "app/COXInstanceManager.h"

#include "app/InstanceBlock.h"
#include "platform/instances/WindowRaiseRequest.h"

#include <cstdio>
#include <unistd.h>

namespace {

std::uint32_t CurrentProcessId()
{
    return static_cast<std::uint32_t>(::getpid());
}

void WarnRunningWithoutRule(const QString& why)
{
    std::fprintf(stderr, "Lumora starts without its one-copy rule: %s\n", qPrintable(why));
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
    RemoveCurrentProcess();
    if (m_additionalView)
        platform::NamedSection::unmap(m_additionalView, m_additionalSize);
    platform::NamedMutexLocker guard(m_instanceListMutex);
    if (m_section)
        m_section->close(guard);
}

bool COXInstanceManager::CheckInstanceLimit(bool activateOther)
{
    bool exceeded = false;
    RunOnBlock([&](InstanceBlock& block) {
        const std::uint32_t self = CurrentProcessId();
        exceeded = IsInstanceLimitExceeded(block, self);
        if (!exceeded || !activateOther)
            return;
        if (const std::uint32_t target = ActivationTarget(block, self))
            platform::requestWindowRaise(m_instanceName, target, m_activationToken);
    });
    return exceeded;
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

void COXInstanceManager::RemoveCurrentProcess()
{
    RunOnBlock([](InstanceBlock& block) { RemoveInstance(block, CurrentProcessId()); });
}
