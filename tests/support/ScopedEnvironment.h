/*
 * Records a variable's old state on each set() and undoes the records in the destructor, newest
 * first. If one name was set twice, its oldest value is therefore put back last and stays.
 */
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <utility>
#include <vector>

// Sets environment variables for one test and puts the old values back.
class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ~ScopedEnvironment()
    {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->second.second)
                qputenv(it->first.constData(), it->second.first);
            else
                qunsetenv(it->first.constData());
        }
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    void set(const QByteArray& name, const QByteArray& value)
    {
        m_saved.push_back({name, {qgetenv(name.constData()), qEnvironmentVariableIsSet(name.constData())}});
        qputenv(name.constData(), value);
    }

private:
    // Name, old value, and whether it was set, since unset and empty variables both read as empty
    // bytes.
    std::vector<std::pair<QByteArray, std::pair<QByteArray, bool>>> m_saved;
};
