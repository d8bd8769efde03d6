// The box is painted from the palette, so light and dark themes both get a box a shade apart
// from the window behind it.
#include "ui/preferences/FormSection.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace trevlin::ui {

namespace {

// A frame that paints its own rounded box instead of a style-drawn frame.
class SectionBox : public QFrame {
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor window = palette().color(QPalette::Window);
        // Windows with lightness below one half count as dark. A dark window is lightened by 25
        // percent and a light one by only 4 percent.
        const bool dark = window.lightnessF() < 0.5;
        const QColor fill = dark ? window.lighter(125) : window.lighter(104);
        QColor border = palette().color(QPalette::WindowText);
        // The border is the text colour at 12 percent opacity, so it follows the theme.
        border.setAlphaF(0.12f);
        p.setPen(QPen(border, 1));
        p.setBrush(fill);
        // The half-pixel inset puts the 1-pixel pen on pixel centres, so the border is not clipped
        // at the widget's edges.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
};

} // namespace

QLabel* secondaryLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    // 90 percent of the inherited size; for example, 10 pt becomes 9 pt.
    font.setPointSizeF(font.pointSizeF() * 0.9);
    label->setFont(font);
    // The placeholder-text colour serves as the secondary text colour.
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

FormSection::FormSection(const QString& header, QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    // The header label exists only for a non-empty header, so headerLabel() returns null
    // otherwise.
    if (!header.isEmpty()) {
        header_ = new QLabel(header, this);
        header_->setTextFormat(Qt::PlainText);
        QFont font = header_->font();
        font.setBold(true);
        header_->setFont(font);
        header_->setContentsMargins(8, 0, 8, 0);
        layout->addWidget(header_);
    }
    box_ = new SectionBox(this);
    // Rows go into the box's own layout, not into the section's outer layout.
    rows_ = new QVBoxLayout(box_);
    rows_->setContentsMargins(12, 8, 12, 8);
    rows_->setSpacing(8);
    layout->addWidget(box_);
    footer_ = secondaryLabel(QString(), this);
    footer_->setContentsMargins(8, 0, 8, 0);
    // Stays hidden until setFooter gets non-empty text.
    footer_->hide();
    layout->addWidget(footer_);
}

QWidget* FormSection::addRow(QWidget* row) {
    // Reparenting puts the row inside the painted box.
    row->setParent(box_);
    rows_->addWidget(row);
    return row;
}

QWidget* FormSection::addLabelledRow(const QString& label, QWidget* control) {
    auto* row = new QWidget(box_);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* text = new QLabel(label, row);
    text->setTextFormat(Qt::PlainText);
    // The buddy lets the label's mnemonic move focus to the control.
    text->setBuddy(control);
    layout->addWidget(text);
    // The stretch pushes the control to the right edge of the row.
    layout->addStretch(1);
    control->setParent(row);
    layout->addWidget(control);
    rows_->addWidget(row);
    return row;
}

void FormSection::setFooter(const QString& text) {
    footer_->setText(text);
    // Empty text hides the footer, so it takes no space.
    footer_->setVisible(!text.isEmpty());
}

QWidget* scrollingPage(QWidget* content) {
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // The content is resized to the viewport; with the horizontal bar off, the content always fits
    // the width and only scrolls vertically.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    content->setAutoFillBackground(false);
    scroll->setWidget(content);
    // Auto-fill is off on both the content and the viewport, so the window background shows
    // through around the boxes.
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

} // namespace trevlin::ui
