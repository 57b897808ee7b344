#include "ExternalEditor.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace korbelt::desktop {

TExternalEditor::TExternalEditor(QObject* parent) : QObject(parent), process_(new QProcess) {
    poll_.setInterval(500);
    connect(&poll_, &QTimer::timeout, this, &TExternalEditor::PollFile);
    connect(process_, &QProcess::finished, this, &TExternalEditor::ProcessEnded);
    process_->setProcessChannelMode(QProcess::ForwardedChannels);
    process_->setStandardInputFile(QProcess::nullDevice());
}

TExternalEditor::~TExternalEditor() {
    // The editor may hold the user's unsaved work: it is theirs to close, and
    // deleting a running process object would kill it. The object goes once
    // the program ends (or with the process at exit).
    process_->disconnect(this);
    if (process_->state() == QProcess::NotRunning) {
        delete process_;
        return;
    }
    connect(process_, &QProcess::finished, process_, &QObject::deleteLater);
}

TExternalEditor::Stamp TExternalEditor::StampNow() const {
    const QFileInfo info(file_);
    if (!info.exists()) return {};
    return {info.size(), info.lastModified().toMSecsSinceEpoch()};
}

QByteArray TExternalEditor::HashNow() const {
    QFile f(file_);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&f);
    return hash.result();
}

bool TExternalEditor::Start(const CommandLine& command, const QString& file, QString* error) {
    file_ = file;
    startHash_ = HashNow();
    lastStamp_ = StampNow();
    QString program = command.program;
    if (!program.contains(u'/')) program = QStandardPaths::findExecutable(program);
    if (program.isEmpty() || !QFileInfo(program).isExecutable()) {
        if (error) *error = command.program;
        return false;
    }
    process_->start(program, command.arguments);
    if (!process_->waitForStarted(5000)) {
        if (error) *error = process_->errorString();
        return false;
    }
    startedMs_ = QDateTime::currentMSecsSinceEpoch();
    return true;
}

void TExternalEditor::ProcessEnded(int exitCode, QProcess::ExitStatus status) {
    if (done_) return;
    const bool changed = HashNow() != startHash_;
    if (changed) return Finish(Ending::Changed);
    const bool failed = status != QProcess::NormalExit || exitCode != 0;
    if (failed) return Finish(Ending::Failed);
    if (QDateTime::currentMSecsSinceEpoch() - startedMs_ >= handOffMs_) return Finish(Ending::Unchanged);
    watching_ = true;
    lastStamp_ = StampNow();
    lastStampSettled_ = true;
    poll_.start();
    emit handedOff();
}

// A change is taken once the file has stayed the same for one interval, so a
// picture still being written is not read half-way.
void TExternalEditor::PollFile() {
    const Stamp now = StampNow();
    if (now != lastStamp_) {
        lastStamp_ = now;
        lastStampSettled_ = false;
        return;
    }
    if (lastStampSettled_ || now.size < 0) return;
    lastStampSettled_ = true;
    if (HashNow() != startHash_) Finish(Ending::Changed);
}

void TExternalEditor::Finish(Ending ending) {
    done_ = true;
    watching_ = false;
    poll_.stop();
    emit finished(ending);
}

} // namespace korbelt::desktop
