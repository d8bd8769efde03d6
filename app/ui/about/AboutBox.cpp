/*
 * Builds the About dialog as a centred column of three labels: the application icon, the name in a
 * larger bold font, and a smaller version line the user can select and copy. versionText puts the
 * build in parentheses only when there is one, and says "unknown" when the version is empty.
 */
#include "ui/about/AboutBox.h"

#include "ui/about/AppIconArt.h"

#include <QLabel>
#include <QVBoxLayout>

namespace trevlin::ui {

QString AboutBox::versionText(const QString& version, const QString& build) {
    QString text =
        QStringLiteral("Version ") + (version.isEmpty() ? QStringLiteral("unknown") : version);
    if (!build.isEmpty()) text += QStringLiteral(" (") + build + QStringLiteral(")");
    return text;
}

AboutBox::AboutBox(const QString& version, const QString& build, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("About Trevlin"));
    setWindowIcon(AppIconArt::icon());
    // CustomizeWindowHint with only the title and close hints leaves out the minimize and maximize
    // buttons.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::CustomizeWindowHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 24, 40, 28);
    layout->setSpacing(8);
    icon_ = new QLabel(this);
    icon_->setObjectName("icon");
    // The icon is drawn at the dialog's device pixel ratio, so the 96-pixel icon stays sharp on
    // high-density screens.
    icon_->setPixmap(AppIconArt::pixmap(iconSize, devicePixelRatioF()));
    icon_->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon_);
    name_ = new QLabel(QStringLiteral("Trevlin"), this);
    name_->setObjectName("name");
    QFont font = name_->font();
    font.setPointSizeF(font.pointSizeF() * 1.3);
    font.setBold(true);
    name_->setFont(font);
    name_->setAlignment(Qt::AlignCenter);
    layout->addWidget(name_);
    version_ = new QLabel(versionText(version, build), this);
    version_->setObjectName("version");
    version_->setAlignment(Qt::AlignCenter);
    version_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont small = version_->font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    version_->setFont(small);
    layout->addWidget(version_);
    // The dialog is fixed at the size its layout asks for, widened to at least 280 pixels, so the
    // user cannot resize it.
    setFixedSize(sizeHint().expandedTo(QSize(280, 0)));
}

} // namespace trevlin::ui
