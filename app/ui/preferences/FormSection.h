// FormSection: one group of a grouped form, the look the preferences panes share: an optional
// header above a rounded box of rows, and an optional footer of explanation under it.
#pragma once

#include <QFrame>
#include <QString>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace trevlin::ui {

class FormSection : public QWidget {
    Q_OBJECT
public:
    explicit FormSection(const QString& header = {}, QWidget* parent = nullptr);

    /// Adds a full-width row (a toggle, a button).
    QWidget* addRow(QWidget* row);
    /// Adds a row with `label` on the left and `control` on the right; returns the row, which
    /// hides and shows as one.
    QWidget* addLabelledRow(const QString& label, QWidget* control);

    void setFooter(const QString& text);
    QLabel* headerLabel() const { return header_; }
    QLabel* footerLabel() const { return footer_; }

private:
    QLabel* header_ = nullptr;
    QFrame* box_ = nullptr;
    QVBoxLayout* rows_ = nullptr;
    QLabel* footer_ = nullptr;
};

/// A small word-wrapped explanation in the secondary text colour.
QLabel* secondaryLabel(const QString& text, QWidget* parent = nullptr);

/// A vertical scrolling page of sections, as each preferences tab is.
QWidget* scrollingPage(QWidget* content);

} // namespace trevlin::ui
