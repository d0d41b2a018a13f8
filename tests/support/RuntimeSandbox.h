#pragma once

#include "platform/files/RuntimeFolder.h"

#include <QByteArray>
#include <QTemporaryDir>
#include <QtGlobal>

#include <utility>
#include <vector>

// Points XDG_RUNTIME_DIR and XDG_CACHE_HOME (for this process and every
// process it starts) at fresh private folders for one test, so tests never
// meet a running copy of the viewer, each other, or the user's own cache.
class RuntimeSandbox {
public:
    RuntimeSandbox()
    {
        set("XDG_RUNTIME_DIR", m_runtime.path().toLocal8Bit());
        set("XDG_CACHE_HOME", m_cache.path().toLocal8Bit());
    }
    ~RuntimeSandbox()
    {
        for (const auto& [name, saved] : m_saved) {
            if (saved.second)
                qputenv(name.constData(), saved.first);
            else
                qunsetenv(name.constData());
        }
    }
    RuntimeSandbox(const RuntimeSandbox&) = delete;
    RuntimeSandbox& operator=(const RuntimeSandbox&) = delete;

    // What XDG_RUNTIME_DIR names.
    QString path() const { return m_runtime.path(); }
    // What XDG_CACHE_HOME names.
    QString cachePath() const { return m_cache.path(); }
    // Where a named object of this session lives.
    static QString objectPath(const QString& name)
    {
        return platform::runtimeObjectPath(platform::privateRuntimeFolder().path, name);
    }

private:
    void set(const QByteArray& name, const QByteArray& value)
    {
        m_saved.push_back({name, {qgetenv(name.constData()), qEnvironmentVariableIsSet(name.constData())}});
        qputenv(name.constData(), value);
    }

    QTemporaryDir m_runtime;  // created with mode 0700
    QTemporaryDir m_cache;
    std::vector<std::pair<QByteArray, std::pair<QByteArray, bool>>> m_saved;
};
