#pragma once
// The progress bar of long operations. Setting a value only schedules a
// repaint, at most one every 30 ms: the decoder reports progress many times
// per frame, and a bar that repainted itself on every step would cost more
// than the decoding.
#include <QElapsedTimer>
#include <QWidget>

namespace korbelt {

class TProgressBar : public QWidget {
    Q_OBJECT
public:
    explicit TProgressBar(QWidget* parent = nullptr);

    int value() const { return value_; }
    void setValue(int value);
    void setRange(int minimum, int maximum);
    int minimum() const { return minimum_; }
    int maximum() const { return maximum_; }
    QSize sizeHint() const override;

signals:
    void valueChanged(int value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void ScheduleRepaint();

    int minimum_ = 0, maximum_ = 100, value_ = 0;
    bool repaintScheduled_ = false;
    QElapsedTimer sincePaint_;
};

} // namespace korbelt
