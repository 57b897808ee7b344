// The settings of the window, the Options dialog's state and the recent-files
// list: read once when the window is first shown, written once when it closes.
// Also the New dialog and what its OK does to the window.
#include "FileAssociation.h"
#include "FileNames.h"
#include "KorbeltApplication.h"
#include "Settings.h"
#include "Tnewfrm.h"
#include "Topt.h"
#include "TmainContext.h"
#include "commands/CommandHandlers.h"
#include "commands/CommandRunner.h"
#include "platform/RecentlyUsed.h"
#include "UiServices.h"
#include "document/ColorMapping.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolBar>

namespace korbelt {

namespace {

struct Switch {
    const char* value; // the stored name, spelled as it always was
    WindowPart part;   // shown and hidden by its View menu check
};
constexpr Switch kSwitches[] = {{"Standart", WindowPart::StandardBar}, {"Frame", WindowPart::FrameBar},
                                {"Ob inspector", WindowPart::Inspector}, {"Status bar", WindowPart::StatusBar}};
constexpr int kMaxRecent = 10;

// A recent-files entry: the caption is the display name, the status tip the full path.
class tfileold : public QAction {
public:
    tfileold(const QString& path, QObject* parent) : QAction(RecentDisplayName(path), parent) {
        setObjectName(QStringLiteral("tfileold"));
        setStatusTip(path);
    }
};


} // namespace

Topt* Tmain::OptionsDialog() {
    if (!opt_) {
        opt_ = new Topt(this, ui_, &texts_);
        connect(opt_, &Topt::colorMappingChosen, this,
                [this](int method) { session_->Document().SetDefaultColorMapping(ColorMapping(method)); });
        connect(opt_, &Topt::thumbnailsReflectPositionChosen, this, &Tmain::SetThumbnailsReflectImagePosition);
        connect(opt_, &Topt::thumbnailsSeeThroughChosen, this, &Tmain::SetThumbnailsShowSeeThrough);
        connect(opt_, &Topt::undoLevelsChosen, this, [this](int levels) {
            session_->SetUndoLevels(levels);
            UpdateCommandStates();
        });
        connect(opt_, &Topt::languageChosen, this, &Tmain::LoadInterfaceTexts);
        connect(opt_, &Topt::helpCaptionChosen, CommandAction(CommandId::HelpAuthor), &QAction::setText);
    }
    return opt_;
}

Tnewfrm* Tmain::NewDialog() {
    if (!newfrm_) {
        newfrm_ = new Tnewfrm(this, ui_);
        connect(newfrm_, &Tnewfrm::newAnimationChosen, this, &Tmain::NewAnimationChosen);
        // Cancel gives back the animation New put aside.
        connect(newfrm_, &Tnewfrm::cancelled, this, [this] {
            Change({}, [this] { session_->CancelNewAnimation(); });
            UpdateCommandStates();
        });
    }
    return newfrm_;
}

// OK of the New dialog: one change without an undo step. The dialog is not
// modal: by now frames may have been dropped on the empty animation, and
// those must not count as saved.
void Tmain::NewAnimationChosen(const NewAnimationSettings& settings) {
    Change({}, [&] {
        session_->StartNewAnimation({settings.frameDelayMs, settings.frameDisposal, settings.background},
                                    settings.loopOn, settings.loopCount);
        newfrm_->hide();
    });
    UpdateCommandStates();
}

void Tmain::LoadSettings() {
    Topt* opt = OptionsDialog();
    const auto s = OpenSettings();
    int color = 0;
    ReadInt(*s, QStringLiteral("Color"), color);
    if (color < 0 || color > int(cmTripel)) color = 0;
    session_->Document().SetDefaultColorMapping(ColorMapping(color));
    opt->ColorDepthCombo->setCurrentIndex(color);
    bool on = false;
    if (ReadBool(*s, QStringLiteral("Position"), on)) opt->ThumbnailsBox->setChecked(on);
    if (ReadBool(*s, QStringLiteral("See-through"), on)) opt->SeeThroughBox->setChecked(on);
    if (ReadBool(*s, QStringLiteral("Thorough optimisation"), on)) opt->ThoroughBox->setChecked(on);
    // ".Gif" is still written for older versions, but only the desktop knows
    // whether GIF files open with the editor.
    opt->agif->setChecked(GifOpensWithEditor());
    opt->PictureEditor->setText(s->value(QStringLiteral("Picture editor")).toString());
    int levels = 1;
    ReadInt(*s, QStringLiteral("Undo levels"), levels);
    opt->UndoLevels->setValue(std::clamp(levels, 1, Topt::kMaxUndoLevels));
    // Without a stored language the program speaks the desktop's (LANGUAGE,
    // LANG) when the language file has it, else English; no button is checked,
    // so closing does not store a choice the user never made.
    const QString code = s->value(QStringLiteral("Lang")).toString();
    LoadInterfaceTexts(s->contains(QStringLiteral("Lang")) ? code : DesktopLanguageSection(QLocale::system().uiLanguages()));
    opt->CheckLanguage(code);

    // The window's bounds were read before it was first shown (showEvent).

    for (const Switch& sw : kSwitches)
        if (ReadBool(*s, QLatin1String(sw.value), on)) SetWindowPartVisible(sw.part, on);
    // The texts and bars just set may have made the window wider than placed.
    KeepWindowOnScreen(*this);
}

void Tmain::SaveSettings() {
    Topt* opt = OptionsDialog();
    const auto s = OpenSettings();
    s->setValue(QStringLiteral("Color"), std::max(0, opt->ColorDepthCombo->currentIndex()));
    s->setValue(QStringLiteral("Position"), int(opt->ThumbnailsBox->isChecked()));
    s->setValue(QStringLiteral("See-through"), int(opt->SeeThroughBox->isChecked()));
    s->setValue(QStringLiteral("Thorough optimisation"), int(opt->ThoroughBox->isChecked()));
    s->setValue(QStringLiteral(".Gif"), int(opt->agif->isChecked()));
    s->setValue(QStringLiteral("Picture editor"), opt->PictureEditor->text().trimmed());
    s->setValue(QStringLiteral("Undo levels"), opt->UndoLevels->value());
    if (const QString code = opt->CheckedLanguage(); !code.isEmpty()) s->setValue(QStringLiteral("Lang"), code);
    StoreWindowBounds(*this, *s);
    for (const Switch& sw : kSwitches) s->setValue(QLatin1String(sw.value), int(IsWindowPartVisible(sw.part)));
    s->sync();
    if (s->status() != QSettings::NoError)
        ui_.ShowError(this, texts_.TextOr(msgSettingsNotWritten, "The settings could not be written to %1.").arg(s->fileName()));
}

void Tmain::LoadRecentFiles() {
    const auto s = OpenSettings();
    s->beginGroup(QStringLiteral("Recent"));
    for (int n = 0; n < kMaxRecent; ++n) {
        const QString name = QStringLiteral("r%1").arg(n);
        if (!s->contains(name)) continue;
        const QString path = s->value(name).toString();
        auto* entry = new tfileold(path, Recentfiles1);
        connect(entry, &QAction::triggered, this, [this, entry] { RecentFileClick(entry->statusTip()); });
        Recentfiles1->addAction(entry);
    }
}

void Tmain::SaveRecentFiles() {
    const auto s = OpenSettings();
    s->beginGroup(QStringLiteral("Recent"));
    const QList<QAction*> entries = Recentfiles1->actions();
    for (int n = 0; n < entries.size(); ++n) s->setValue(QStringLiteral("r%1").arg(n), entries[n]->statusTip());
    s->endGroup();
    s->sync();
    if (s->status() != QSettings::NoError)
        ui_.ShowError(this, texts_.TextOr(msgRecentNotWritten, "The recent files could not be written to %1.").arg(s->fileName()));
}

void Tmain::AddRecentFile(const QString& path) {
    if (keepRecentOrder_) return;
    const QString display = RecentDisplayName(path);
    // Entries are told apart by their display name: the same name in another folder replaces the older one.
    for (QAction* entry : Recentfiles1->actions())
        if (WithoutMnemonic(entry->text()).compare(WithoutMnemonic(display), Qt::CaseInsensitive) == 0)
            delete entry;
    auto* entry = new tfileold(path, Recentfiles1);
    connect(entry, &QAction::triggered, this, [this, entry] { RecentFileClick(entry->statusTip()); });
    const QList<QAction*> entries = Recentfiles1->actions();
    Recentfiles1->insertAction(entries.isEmpty() ? nullptr : entries.first(), entry);
    while (Recentfiles1->actions().size() > kMaxRecent) delete Recentfiles1->actions().last();
    // Other programs' file dialogs and launchers list it too; a list we cannot read is left alone.
    desktop::AddToRecentlyUsed({path, QStringLiteral("image/gif"), QStringLiteral("Korbelt"),
                                QStringLiteral("'%1 %u'").arg(QFileInfo(QCoreApplication::applicationFilePath()).fileName())});
}

void Tmain::RecentFileClick(const QString& path) {
    // A file that is gone leaves its entry in the list and does nothing; so
    // does a click while another file opens.
    if (!QFileInfo::exists(path) || session_->IsBusy()) return;
    keepRecentOrder_ = true;
    try {
        AskSaveChanges();
        OpenDocumentFile(path);
    } catch (...) {
        keepRecentOrder_ = false;
        ReportException(&ui_, this, std::current_exception(), &texts_);
        return;
    }
    keepRecentOrder_ = false;
}

} // namespace korbelt
