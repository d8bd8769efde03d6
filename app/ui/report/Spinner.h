// Spinner: a small indeterminate progress indicator (a turning arc) shown while a report is sent.
#pragma once

#include <QTimer>
#include <QWidget>

namespace trevlin::ui {

class Spinner : public QWidget {
    Q_OBJECT
public:
    explicit Spinner(int size = 14, QWidget* parent = nullptr);
    bool isSpinning() const { return timer_.isActive(); }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer timer_;
    int angle_ = 0;
};

} // namespace trevlin::ui
