#pragma once
// Starts a program on a file and tells when the file comes back edited. The
// program is started directly (not through an opener that returns at once),
// so its end can be seen. A program that hands the file to an instance
// already running and exits at once, leaving the file as it was, is
// followed by watching the file instead: it comes back at its next change.
#include "DesktopServices.h"

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QTimer>

namespace korbelt::desktop {

class TExternalEditor : public QObject {
    Q_OBJECT
public:
    enum class Ending {
        Changed,   // the file was saved: take it back
        Unchanged, // the program ended without saving
        Failed,    // the program ended with an error or crashed, the file as it was
    };

    explicit TExternalEditor(QObject* parent = nullptr);
    ~TExternalEditor() override;

    // A program that ends this soon after starting, leaving the file as it
    // was and reporting no error, has handed the file on.
    void SetHandOffTime(int ms) { handOffMs_ = ms; }
    void SetPollInterval(int ms) { poll_.setInterval(ms); }

    // Starts `command` on `file` (already written). False, with the reason in
    // `error`, when the program cannot be started.
    bool Start(const CommandLine& command, const QString& file, QString* error);
    bool IsWatchingFile() const { return watching_; }

signals:
    // The program passed the file on; it is watched from now on.
    void handedOff();
    // Once per start: how it ended. After Changed the file holds the edited picture.
    void finished(TExternalEditor::Ending ending);

private:
    // What tells whether the file changed: its size, time and contents' hash.
    struct Stamp {
        qint64 size = -1;
        qint64 modifiedMs = 0;
        bool operator==(const Stamp&) const = default;
    };
    Stamp StampNow() const;
    QByteArray HashNow() const;
    void ProcessEnded(int exitCode, QProcess::ExitStatus status);
    void PollFile();
    void Finish(Ending ending);

    QProcess* process_; // not owned by us once the program outlives us
    QTimer poll_;
    QString file_;
    QByteArray startHash_;
    Stamp lastStamp_;
    bool lastStampSettled_ = false;
    qint64 startedMs_ = 0;
    int handOffMs_ = 2000;
    bool watching_ = false, done_ = false;
};

} // namespace korbelt::desktop
