#pragma once
// "Compression": the pixel format, the compressor and its quality of an AVI
// export. Every choice goes to the writer at once, as it is made; the
// compressor's own settings open from "Configurate".
#include "video/AviWriter.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace korbelt {

class Tcfrm : public QDialog {
    Q_OBJECT
public:
    explicit Tcfrm(QWidget* parent);

    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr; // "Codec", "Quality", "Pixel format"
    QComboBox* ComboBox3 = nullptr; // pixel format
    QComboBox* ComboBox1 = nullptr; // "No Compression", then the compressors
    QComboBox* ComboBox2 = nullptr; // quality
    QPushButton* Button2 = nullptr; // "Configurate"
    QCheckBox* CheckBox1 = nullptr; // "On-the-fly compression"
    QPushButton *Button1 = nullptr, *Button3 = nullptr; // OK, Cancel

    // The writer the choices go to while the dialog is shown; its codec list is filled.
    void Attach(video::TAviWriter* writer);
    // How a failed choice is shown (the error box of the program).
    std::function<void(const QString& message)> showError;
    // Runs the compressor's settings window; OK gives the changed settings.
    std::function<bool(QDialog& dialog)> runModal;

    void ComboBox3Change();
    void ComboBox1Change();
    void ComboBox2Change();
    void Button2Click();
    // The quality each item stands for.
    static constexpr int kQualities[5] = {10000, 9000, 8000, 6000, 4000};

private:
    void FillCodecList();
    video::TAviWriter* writer_ = nullptr;
};

} // namespace korbelt
