#pragma once

#include "platform/NamedMutex.h"
#include "platform/NamedSection.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <stdexcept>

struct InstanceBlock;

// Raised when a mutex of the instance manager cannot be created: without it
// the program cannot tell whether another copy runs.
class COXResourceException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One copy per user: every running copy registers its process id in a table
// shared under names built from the instance name, and a start that finds
// itself beyond the allowed number brings the earliest other copy's window
// forward and ends.
class COXInstanceManager {
public:
    // Creates (or joins) the shared table and registers this process.
    // Throws COXResourceException when a mutex cannot be created.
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
    void CreateSection();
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
