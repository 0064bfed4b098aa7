/*
 * A QLabel that paints itself as a web link and opens its address when clicked. Its colour follows
 * the hover and visited state, and its underline follows the chosen mode. With auto-size on, the
 * widget is resized to its text after each change of address, underline mode or auto-size setting.
 * OpenLink asks the shell to open the address and falls back to the registered browser's command
 * line. A result of 32 or less counts as failure and is reported in a message box.
 */
#include "ui/CHyperLink.h"

#include "platform/ShellOpen.h"
#include "ui/BrowserCommand.h"
#include "ui/HyperLinkMessages.h"

#include <QApplication>
#include <QEnterEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>

namespace velora {

const QColor CHyperLink::kUnvisitedColor(0, 0, 238);
const QColor CHyperLink::kVisitedColor(85, 26, 139);
const QColor CHyperLink::kHoverColor(255, 0, 0);

CHyperLink::CHyperLink(QWidget* parent) : QLabel(parent) { SetUp(); }

CHyperLink::CHyperLink(const QString& text, QWidget* parent) : QLabel(text, parent) { SetUp(); }

void CHyperLink::SetUp() {
    // The three actions are held in members, and OpenLink calls through these rather than the
    // platform directly.
    opener_ = [](const std::string& target) { return platform::ShellOpen(target); };
    registeredBrowser_ = [] { return platform::RegisteredBrowserCommand(); };
    startCommand_ = [](const std::string& command) { return platform::StartCommandLine(command); };
    // Plain text, so an address is never read as markup.
    setTextFormat(Qt::PlainText);
    setCursor(Qt::PointingHandCursor);
    setMouseTracking(true);
    // A link built from text alone opens that text; one built empty shows its address once
    // SetLinkAddress gives it one.
    if (address_.isEmpty()) address_ = text();
    if (text().isEmpty()) setText(address_);
    setToolTip(address_);
    ApplyFont();
    PositionWindow();
}

void CHyperLink::SetLinkAddress(const QString& address) {
    address_ = address;
    if (text().isEmpty()) setText(address_);
    PositionWindow();
    setToolTip(address_);
}

void CHyperLink::SetColors(const QColor& unvisited, const QColor& visited, const QColor& hover) {
    unvisited_ = unvisited;
    visited_color_ = visited;
    hover_ = hover;
    update();
}

QColor CHyperLink::CurrentColor() const {
    if (over_) return hover_;
    return visited_ ? visited_color_ : unvisited_;
}

void CHyperLink::SetUnderline(Underline mode) {
    underline_ = mode;
    ApplyFont();
    PositionWindow();
}

void CHyperLink::SetAutoSize(bool autoSize) {
    autoSize_ = autoSize;
    PositionWindow();
}

void CHyperLink::SetVisited(bool visited) {
    visited_ = visited;
    update();
}

void CHyperLink::ApplyFont() {
    QFont shown = font();
    // The underline is on always, on only while the pointer is over the link, or off.
    shown.setUnderline(underline_ == UnderlineAlways || (underline_ == UnderlineHover && over_));
    setFont(shown);
    update();
}

// Fits the window to its text measured in the underlined font, keeping the edge (or centre)
// that the label's alignment anchors.
void CHyperLink::PositionWindow() {
    if (!autoSize_) return;
    QFont underlined = font();
    underlined.setUnderline(true);
    // The text is measured with the underline on, so the size does not change when the hover
    // underline comes and goes.
    QSize textSize = QFontMetrics(underlined).size(Qt::TextSingleLine, text());
    int frame = 2 * frameWidth();
    QSize wanted(textSize.width() + frame + 2 * margin(), textSize.height() + frame + 2 * margin());
    QRect old = geometry();
    QRect placed(old.topLeft(), wanted);
    Qt::Alignment align = alignment();
    if (align & Qt::AlignVCenter) placed.moveTop(old.center().y() - wanted.height() / 2);
    if (align & Qt::AlignHCenter)
        placed.moveLeft(old.center().x() - wanted.width() / 2);
    else if (align & Qt::AlignRight)
        placed.moveLeft(old.right() - wanted.width() + 1);
    setGeometry(placed);
}

void CHyperLink::enterEvent(QEnterEvent* event) {
    // Only a real change of hover state reapplies the font and repaints.
    if (!over_) {
        over_ = true;
        ApplyFont();
    }
    QLabel::enterEvent(event);
}

void CHyperLink::leaveEvent(QEvent* event) {
    if (over_) {
        over_ = false;
        ApplyFont();
    }
    QLabel::leaveEvent(event);
}

void CHyperLink::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The whole label is drawn here, not by QLabel, in the colour CurrentColor picks.
    painter.fillRect(rect(), palette().color(QPalette::Button));
    painter.setFont(font());
    painter.setPen(CurrentColor());
    painter.drawText(contentsRect(), static_cast<int>(alignment()) | Qt::TextSingleLine, text());
}

void CHyperLink::mouseReleaseEvent(QMouseEvent* event) {
    // Opens only when the left button is released inside the link, so dragging the pointer off
    // cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        OpenLink();
    QLabel::mouseReleaseEvent(event);
}

int CHyperLink::OpenLink() {
    // Hover is cleared first, so the link does not keep its hover look while the browser or a
    // message box takes over.
    over_ = false;
    ApplyFont();
    // A link made empty and given its text later still opens what it shows.
    std::string address = (address_.isEmpty() ? text() : address_).toStdString();
    int result = opener_ ? opener_(address) : 0;
    // The shell could not do it: try the browser registered for web pages directly.
    if (result <= 32 && registeredBrowser_ && startCommand_) {
        std::string browser = registeredBrowser_();
        if (!browser.empty()) result = startCommand_(BrowserCommandLine(browser, address));
    }
    // Visited only on success; on failure the message text comes from the result code, and the
    // same code is returned.
    visited_ = result > 32;
    if (visited_) {
        update();
        return result;
    }
    ReportError(QString::fromStdString(HyperLinkErrorText(result)));
    return result;
}

void CHyperLink::ReportError(const QString& message) {
    QApplication::beep();
    QMessageBox box(QMessageBox::Warning, windowTitle(), message, QMessageBox::Ok, this);
    box.exec();
}

}  // namespace velora
