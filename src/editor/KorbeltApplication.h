#pragma once
// The application object. Any exception that leaves an event handler ends
// that command and its message is shown in an error box; the program goes on.
// A silent abort (EAbort) ends the command without a box.
#include <QApplication>

#include <exception>

namespace korbelt {

class InterfaceTexts;
class UiServices;

class KorbeltApplication : public QApplication {
public:
    KorbeltApplication(int& argc, char** argv);

    // Where error boxes go; nullptr shows nothing (the error is still contained).
    void SetUiServices(UiServices* ui) { ui_ = ui; }
    // The texts its own messages are worded in; nullptr: English.
    void SetInterfaceTexts(const InterfaceTexts* texts) { texts_ = texts; }
    bool notify(QObject* receiver, QEvent* event) override;

private:
    UiServices* ui_ = nullptr;
    const InterfaceTexts* texts_ = nullptr;
};

// Shows the message of a caught exception through `ui`; EAbort shows nothing.
// The messages it words itself follow `texts` (English without them).
void ReportException(UiServices* ui, QWidget* parent, std::exception_ptr error,
                     const InterfaceTexts* texts = nullptr);

} // namespace korbelt
