#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

// A folder of recording stand-ins for the desktop's programs, first on PATH.
// Each records its arguments, NUL-separated, in <name>.args next to itself.
class FakePrograms {
public:
    QString folder() const { return m_folder.path(); }

    // A program that records its arguments and exits with `exitCode`; when
    // `output` is given it prints that first, and it stays `seconds` before
    // it exits.
    void add(const QString& name, int exitCode = 0, const QByteArray& output = {}, int seconds = 0)
    {
        const QString path = folder() + QLatin1Char('/') + name;
        QFile script(path);
        script.open(QIODevice::WriteOnly);
        // Written under a temporary name and moved, so a reader never sees
        // half a record.
        script.write("#!/bin/sh\n"
                     "record=\"$(/usr/bin/dirname \"$0\")/$(/usr/bin/basename \"$0\").args\"\n"
                     "printf '%s\\0' \"$@\" > \"$record.part\"\n"
                     "/bin/mv \"$record.part\" \"$record\"\n");
        if (!output.isEmpty())
            script.write("printf '%s\\n' '" + output + "'\n");
        if (seconds > 0)
            script.write("/bin/sleep " + QByteArray::number(seconds) + "\n");
        script.write("exit " + QByteArray::number(exitCode) + "\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    bool ran(const QString& name) const { return QFile::exists(recordOf(name)); }

    // The arguments the program was run with, waiting for it up to the
    // timeout, since detached programs record in their own time; events run
    // meanwhile, as some programs are started from the event loop.
    QStringList arguments(const QString& name, int timeoutMs = 10000) const
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!ran(name) && !deadline.hasExpired()) {
            QCoreApplication::processEvents();
            QThread::msleep(20);
        }
        QFile record(recordOf(name));
        if (!record.open(QIODevice::ReadOnly))
            return {QStringLiteral("<not run>")};
        QByteArray data = record.readAll();
        data.chop(1);  // the last terminator
        QStringList result;
        for (const QByteArray& item : data.split('\0'))
            result << QString::fromLocal8Bit(item);
        return data.isEmpty() ? QStringList{} : result;
    }

private:
    QString recordOf(const QString& name) const { return folder() + QLatin1Char('/') + name + QStringLiteral(".args"); }

    QTemporaryDir m_folder;
};
