#pragma once

#include <QByteArray>
#include <QTemporaryDir>
#include <QtGlobal>

// Points XDG_RUNTIME_DIR (for this process and every process it starts) at
// a fresh private folder for one test, so tests never meet a running copy of
// the viewer nor each other.
class RuntimeSandbox {
public:
    RuntimeSandbox() : m_saved(qgetenv("XDG_RUNTIME_DIR")), m_hadValue(qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"))
    {
        qputenv("XDG_RUNTIME_DIR", m_folder.path().toLocal8Bit());
    }
    ~RuntimeSandbox()
    {
        if (m_hadValue)
            qputenv("XDG_RUNTIME_DIR", m_saved);
        else
            qunsetenv("XDG_RUNTIME_DIR");
    }
    RuntimeSandbox(const RuntimeSandbox&) = delete;
    RuntimeSandbox& operator=(const RuntimeSandbox&) = delete;

    QString path() const { return m_folder.path(); }

private:
    QTemporaryDir m_folder;  // created with mode 0700
    QByteArray m_saved;
    bool m_hadValue;
};
