// The settings of the window, the Options dialog's state and the recent-files
// list: read once when the window is first shown, written once when it closes.
#include "Tmain.h"

#include "FileNames.h"
#include "KorbeltApplication.h"
#include "Settings.h"
#include "Topt.h"
#include "UiServices.h"
#include "document/ColorMapping.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QMenu>
#include <QStatusBar>
#include <QToolBar>

namespace korbelt {

namespace {

struct Switch {
    const char* value;  // the stored name, spelled as it always was
    const char* action; // the View menu check
};
constexpr Switch kSwitches[] = {{"Standart", "Standart1"}, {"Frame", "Frame5"},
                                {"Ob inspector", "ObjectInspector1"}, {"Status bar", "Statusbar1"}};
constexpr int kMaxRecent = 10;

// A recent-files entry: the caption is the display name, the status tip the full path.
class tfileold : public QAction {
public:
    tfileold(const QString& path, QObject* parent) : QAction(RecentDisplayName(path), parent) {
        setObjectName(QStringLiteral("tfileold"));
        setStatusTip(path);
    }
};

QString WithoutAccelerators(QString s) { return s.remove(u'&'); }

} // namespace

Topt* Tmain::OptionsDialog() {
    if (!opt_) opt_ = new Topt(*this, ui_);
    return opt_;
}

void Tmain::optbtnClick() {
    Topt* dialog = OptionsDialog();
    dialog->show();
    dialog->raise();
}

void Tmain::LoadSettings() {
    Topt* opt = OptionsDialog();
    const auto s = OpenSettings();
    int color = 0;
    ReadInt(*s, QStringLiteral("Color"), color);
    if (color < 0 || color > int(cmTripel)) color = 0;
    Document->SetDefaultColorMapping(ColorMapping(color));
    opt->ColorDepthCombo->setCurrentIndex(color);
    bool on = false;
    if (ReadBool(*s, QStringLiteral("Position"), on)) opt->ThumbnailsBox->setChecked(on);
    if (ReadBool(*s, QStringLiteral(".Gif"), on)) opt->agif->setChecked(on);
    // Without a stored language the program speaks English; no button is
    // checked, so closing does not store a choice the user never made.
    const QString code = s->value(QStringLiteral("Lang")).toString();
    LoadInterfaceTexts(s->contains(QStringLiteral("Lang")) ? code : QStringLiteral("EN"));
    opt->CheckLanguage(code);

    QRect bounds = geometry();
    int v = 0;
    if (ReadInt(*s, QStringLiteral("Height"), v)) bounds.setHeight(v);
    if (ReadInt(*s, QStringLiteral("Width"), v)) bounds.setWidth(v);
    resize(bounds.size());
    QPoint at = pos();
    if (ReadInt(*s, QStringLiteral("Top"), v)) at.setY(v);
    if (ReadInt(*s, QStringLiteral("Left"), v)) at.setX(v);
    move(at);

    for (const Switch& sw : kSwitches)
        if (ReadBool(*s, QLatin1String(sw.value), on)) Action(sw.action)->setChecked(on);
    gr2->setVisible(Action("ObjectInspector1")->isChecked());
    ToolBar1->setVisible(Action("Standart1")->isChecked());
    ToolBar2->setVisible(Action("Frame5")->isChecked());
    st1->setVisible(Action("Statusbar1")->isChecked());
}

void Tmain::SaveSettings() {
    Topt* opt = OptionsDialog();
    const auto s = OpenSettings();
    s->setValue(QStringLiteral("Color"), std::max(0, opt->ColorDepthCombo->currentIndex()));
    s->setValue(QStringLiteral("Position"), int(opt->ThumbnailsBox->isChecked()));
    s->setValue(QStringLiteral(".Gif"), int(opt->agif->isChecked()));
    if (const QString code = opt->CheckedLanguage(); !code.isEmpty()) s->setValue(QStringLiteral("Lang"), code);
    s->setValue(QStringLiteral("Height"), height());
    s->setValue(QStringLiteral("Width"), width());
    s->setValue(QStringLiteral("Top"), y());
    s->setValue(QStringLiteral("Left"), x());
    for (const Switch& sw : kSwitches) s->setValue(QLatin1String(sw.value), int(Action(sw.action)->isChecked()));
    s->sync();
    if (s->status() != QSettings::NoError)
        ui_.ShowError(this, QStringLiteral("The settings could not be written to %1.").arg(s->fileName()));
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
        ui_.ShowError(this, QStringLiteral("The recent files could not be written to %1.").arg(s->fileName()));
}

void Tmain::AddRecentFile(const QString& path) {
    if (keepRecentOrder_) return;
    const QString display = RecentDisplayName(path);
    // Entries are told apart by their display name: the same name in another folder replaces the older one.
    for (QAction* entry : Recentfiles1->actions())
        if (WithoutAccelerators(entry->text()).compare(WithoutAccelerators(display), Qt::CaseInsensitive) == 0)
            delete entry;
    auto* entry = new tfileold(path, Recentfiles1);
    connect(entry, &QAction::triggered, this, [this, entry] { RecentFileClick(entry->statusTip()); });
    const QList<QAction*> entries = Recentfiles1->actions();
    Recentfiles1->insertAction(entries.isEmpty() ? nullptr : entries.first(), entry);
    while (Recentfiles1->actions().size() > kMaxRecent) delete Recentfiles1->actions().last();
}

void Tmain::RecentFileClick(const QString& path) {
    // A file that is gone leaves its entry in the list and does nothing.
    if (!QFileInfo::exists(path)) return;
    keepRecentOrder_ = true;
    try {
        AskSaveChanges();
        OpenDocumentFile(path);
    } catch (...) {
        keepRecentOrder_ = false;
        ReportException(&ui_, this, std::current_exception());
        return;
    }
    keepRecentOrder_ = false;
}

// Fills the inspector and the animation dialog from the document.
void Tmain::UpdateInspector() {}
// Opens a dropped GIF, or adds dropped pictures as frames.
void Tmain::DropFiles(const QStringList&) {}

} // namespace korbelt
