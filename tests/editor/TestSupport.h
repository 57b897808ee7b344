#pragma once
// Shared pieces of the window tests: scripted dialogs, small animations
// written to a temporary folder, and a started main window.
#include "document/GIFImage.h"
#include "editor/Tmain.h"
#include "editor/UiServices.h"
#include "platform/picture/Color.h"

#include <QStringList>
#include <QTemporaryDir>

#include <QAction>
#include <QDialog>
#include <QTest>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace korbelt::test {

// Answers questions from a script and records every box that would have been shown.
class ScriptedUi final : public UiServices {
public:
    std::deque<Answer> answers; // an unscripted question is answered Cancel
    QStringList saveNames;       // answers of the save dialog; none left: cancelled
    QStringList openNames;       // answers of the open dialog; none left: cancelled
    QStringList errors, messages, questions, saveDialogs, saveTitles;

    void ShowError(QWidget*, const QString& message) override { errors << message; }
    void ShowMessage(QWidget*, const QString& message) override { messages << message; }
    Answer AskYesNoCancel(QWidget*, const QString& question) override {
        questions << question;
        if (answers.empty()) return Answer::Cancel;
        Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    // Answered from `answers` too: Yes stands for OK, anything else for No.
    bool AskNoOrOk(QWidget* parent, const QString& question) override {
        return AskYesNoCancel(parent, question) == Answer::Yes;
    }
    QString AskSaveFileName(QWidget*, const QString& startPath, const QString&, const QString& title) override {
        saveTitles << title;
        saveDialogs << startPath;
        return saveNames.isEmpty() ? QString() : saveNames.takeFirst();
    }
    QString AskOpenFileName(QWidget*, const QString& startFolder, const QString& filter, const QString& title) override {
        openTitles << title;
        ++openDialogs;
        openFolders << startFolder;
        filters << filter;
        return openNames.isEmpty() ? QString() : openNames.takeFirst();
    }
    std::optional<QColor> AskColor(QWidget*, const QColor&) override {
        ++colorDialogs;
        if (colors.empty()) return std::nullopt;
        const QColor c = colors.front();
        colors.pop_front();
        return c;
    }
    int openDialogs = 0;
    QList<QStringList> openManyNames; // answers of the several-files open dialog; none left: cancelled
    QStringList openFilters;          // the filters the several-files dialog was shown with
    QStringList texts;                // answers of input boxes; none left: Cancel (the preset comes back)
    QStringList prompts;              // "title|prompt|preset" of every input box shown
    QStringList AskOpenFileNames(QWidget*, const QString& startFolder, const QString& filter) override {
        openFolders << startFolder;
        openFilters << filter;
        return openManyNames.isEmpty() ? QStringList() : openManyNames.takeFirst();
    }
    QString AskText(QWidget*, const QString& title, const QString& prompt, const QString& preset) override {
        prompts << title + u'|' + prompt + u'|' + preset;
        return texts.isEmpty() ? preset : texts.takeFirst();
    }
    void Beep() override { ++beeps; }
    int beeps = 0;
    // Plays the user's part in a modal dialog and returns its result; without a script the dialog is cancelled.
    std::function<int(QDialog&)> modal;
    int RunModal(QDialog& dialog) override {
        ++modalDialogs;
        return modal ? modal(dialog) : int(QDialog::Rejected);
    }
    int modalDialogs = 0;
    QStringList openFolders;  // where each open dialog started
    QStringList openTitles;   // the title of each open dialog (empty: the system's own)
    QStringList filters;      // the filter of each open dialog
    std::deque<QColor> colors; // answers of the colour dialog; none left: cancelled
    int colorDialogs = 0;
};

struct FrameSpec {
    int width = 8, height = 8;
    TColor color = clRed;
    uint16_t delayMs = 0;
    int left = 0, top = 0;
};

// Writes an animation of solid-coloured frames; returns its path.
QString WriteAnimation(const QTemporaryDir& dir, const QString& name, const std::vector<FrameSpec>& frames);
// Encodes `doc` and writes it as `name`; returns its path.
QString WriteDocument(const QTemporaryDir& dir, const QString& name, TGIFImage& doc);
// `count` frames of 8 x 8 with delays of 10, 20, 30 ... ms.
QString WriteNumberedAnimation(const QTemporaryDir& dir, const QString& name, int count);

// A control of the window found by its object name (the inspector's fields);
// the test fails where it is missing.
template <class T>
T* Field(QWidget& window, const char* name) {
    T* field = window.findChild<T*>(QLatin1String(name));
    if (!field) qFatal("no control named %s", name);
    return field;
}

// The document as it is now becomes an undo step, as an undoable command's start makes it.
inline void HoldUndoStep(Tmain& w) { w.Session().RecordUndoStep({w.Session().CloneDocument()}); }

// A shown main window whose start-up sequence has finished.
std::unique_ptr<Tmain> StartWindow(const QStringList& arguments, ScriptedUi& ui);

// Runs the command of the action with that object name, which must be there and enabled.
inline void Choose(Tmain& w, const char* name) {
    QAction* action = w.CommandAction(QLatin1String(name));
    QVERIFY2(action, name);
    QVERIFY2(action->isEnabled(), name);
    action->trigger();
}

// The delays of the frames, in order: which frames a document holds, for tests
// whose frames differ by their delays.
inline QList<int> Delays(const TGIFImage& doc) {
    QList<int> out;
    for (int i = 0; i < doc.FrameCount(); ++i) out << doc.FrameAt(i).DelayMs();
    return out;
}

// The error box `f` makes the window show (a command that fails reports its
// error itself); empty when none is shown.
inline QString ErrorShownBy(ScriptedUi& ui, const std::function<void()>& f) {
    const qsizetype before = ui.errors.size();
    f();
    return ui.errors.size() > before ? ui.errors.last() : QString();
}

// Writes a language file with one section; returns its path.
QString WriteLanguageFile(const QTemporaryDir& dir, const QByteArray& content);

} // namespace korbelt::test
