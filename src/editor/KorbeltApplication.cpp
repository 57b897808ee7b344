/*
 * Turns exceptions escaping event handling into an error box and lets the event loop go on.
 * ReportException chooses the message by the exception's type.
 */
#include "KorbeltApplication.h"

#include "InterfaceTexts.h"
#include "UiServices.h"
#include "platform/Errors.h"

namespace korbelt {

KorbeltApplication::KorbeltApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool KorbeltApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // Returning true treats the event as handled.
        ReportException(ui_, activeWindow(), std::current_exception(), texts_);
        return true;
    }
}

void ReportException(UiServices* ui, QWidget* parent, std::exception_ptr error, const InterfaceTexts* texts) {
    // Without `texts` the empty table makes every TextOr fall back to its English words.
    const InterfaceTexts none;
    const InterfaceTexts& words = texts ? *texts : none;
    QString message;
    try {
        std::rethrow_exception(error);
    } catch (const EAbort&) {
        return;
    } catch (const std::bad_alloc&) {
        // Caught before std::exception, which std::bad_alloc derives from, so it gets its own
        // worded message.
        message = words.TextOr(msgOutOfMemory, "Out of memory");
    } catch (const std::exception& e) {
        // Our messages are UTF-8 (the codec's texts are Russian).
        message = QString::fromUtf8(e.what());
    } catch (...) {
        message = words.TextOr(msgUnknownError, "Unknown error");
    }
    // A null `ui` leaves the exception contained but shown nowhere.
    if (ui) ui->ShowError(parent, message);
}

} // namespace korbelt
