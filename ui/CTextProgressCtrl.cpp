/*
 * Paints a progress bar whose numbers live in a ProgressBarModel. The setters pass each request to
 * the model and then ask Qt to paint again, except SetPos, which paints at once and only when the
 * model reports a new bar length. paintEvent asks the model for a layout: the done and remaining
 * rectangles, the text and whether to draw anything. It fills both rectangles, then draws the text
 * twice, clipped to each part, so it contrasts with the fill beneath. Colours are kept as
 * 0x00BBGGRR values, and kDefaultColor stands for a palette colour looked up while painting.
 */
#include "ui/CTextProgressCtrl.h"

#include <QPainter>
#include <QResizeEvent>

namespace velora {

QColor ToQColor(ColorRef color) {
    // The low byte is red, then green, then blue; 0x00336699 gives red 0x99, green 0x66, blue
    // 0x33, and ToColorRef packs it back the same way.
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}

ColorRef ToColorRef(const QColor& color) {
    return static_cast<ColorRef>(color.red()) | static_cast<ColorRef>(color.green()) << 8 |
           static_cast<ColorRef>(color.blue()) << 16;
}

CTextProgressCtrl::CTextProgressCtrl(QWidget* parent) : QWidget(parent) {
    // Every pixel is painted each time, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CTextProgressCtrl::SetVertical(bool vertical) {
    vertical_ = vertical;
    update();
}

int CTextProgressCtrl::SetRange(int minimum, int maximum) {
    // Packs the minimum into the low 16 bits and the maximum into the high 16 bits, so only 16
    // bits of each survive; SetRange(0, 200) passes 0x00C80000.
    model_.SetRange16(static_cast<uint32_t>(minimum & 0xFFFF) |
                      static_cast<uint32_t>(maximum & 0xFFFF) << 16);
    update();
    // The result is 0 whatever the range was.
    return 0;
}

int CTextProgressCtrl::SetRange32(int minimum, int maximum) {
    model_.SetRange(minimum, maximum);
    update();
    return 0;
}

int CTextProgressCtrl::GetRange(bool whichLow, ProgressRange* range) const {
    return model_.GetRange(whichLow, range);
}

int CTextProgressCtrl::SetPos(int position) {
    bool lengthChanged = false;
    // The model is given the current width so it can compare the bar's length in pixels before and
    // after the move; it returns the position it replaced.
    int previous = model_.SetPos(position, width(), &lengthChanged);
    // The text follows the position too, but the bar is only worth a repaint when its length
    // in pixels changes: a busy worker may move the position many times a second.
    if (lengthChanged) repaint();
    return previous;
}

// DeltaPos and StepIt both go through SetPos, so they share its repaint rule and also return the
// previous position.
int CTextProgressCtrl::DeltaPos(int delta) { return SetPos(model_.GetPos() + delta); }

int CTextProgressCtrl::SetStep(int step) { return model_.SetStep(step); }

int CTextProgressCtrl::StepIt() { return SetPos(model_.GetPos() + model_.Step()); }

ColorRef CTextProgressCtrl::SetBarColor(ColorRef color) {
    ColorRef previous = model_.SetBarColor(color);
    update();
    return previous;
}

ColorRef CTextProgressCtrl::SetBkColor(ColorRef color) {
    ColorRef previous = model_.SetBackgroundColor(color);
    update();
    return previous;
}

ColorRef CTextProgressCtrl::SetTextColor(ColorRef color) {
    ColorRef previous = model_.SetTextColor(color);
    update();
    return previous;
}

int CTextProgressCtrl::SetShowText(bool show) {
    // Repaints only when the model reports that the setting changed; the result is always 0.
    if (model_.SetShowText(show)) update();
    return 0;
}

void CTextProgressCtrl::SetWindowText(const QString& text) {
    setWindowTitle(text);
    // The text is kept both as the window title and in the model, and a repaint follows only when
    // the model's stored text changed.
    if (model_.SetText(text.toStdString())) update();
}

QString CTextProgressCtrl::GetWindowText() const { return QString::fromStdString(model_.Text()); }

int CTextProgressCtrl::GetWindowText(char* buffer, int bufferSize) const {
    return model_.GetText(buffer, bufferSize);
}

void CTextProgressCtrl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The base handler runs first; the model's bar length is then reset, as it was measured
    // against the old width.
    model_.ResetBarLength();
}

QColor CTextProgressCtrl::Resolve(ColorRef color, QPalette::ColorRole systemRole) const {
    // kDefaultColor means "use the palette colour of this role", so the default bar follows the
    // system highlight and the default background the base colour.
    return color == kDefaultColor ? palette().color(systemRole) : ToQColor(color);
}

void CTextProgressCtrl::paintEvent(QPaintEvent*) {
    ProgressLayout layout = model_.Layout(width(), height(), vertical_);
    // With WA_OpaquePaintEvent set, returning here leaves whatever lay under the widget untouched,
    // as for an empty range such as 5 to 5.
    if (layout.drawNothing) return;
    QColor bar = Resolve(model_.BarColor(), QPalette::Highlight);
    QColor background = Resolve(model_.BackgroundColor(), QPalette::Base);
    auto rect = [](const BarRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); };
    QRect done = rect(layout.done), rest = rect(layout.rest);

    // Qt paints widgets double-buffered already, so this draws without flicker.
    QPainter painter(this);
    // The text uses the parent's font when there is a parent, so the bar's own font is used only
    // for a widget without one.
    painter.setFont(parentWidget() ? parentWidget()->font() : font());
    painter.fillRect(done, bar);
    painter.fillRect(rest, background);
    if (!layout.drawText) return;

    QString text = QString::fromStdString(layout.text);
    bool defaultText = model_.TextColor() == kDefaultColor;
    // With the default text colour the text over the bar takes the background colour and the text
    // beside it the bar colour, so each half stands out; an explicit colour is used on both
    // halves.
    QColor overBar = defaultText ? background : ToQColor(model_.TextColor());
    QColor besideBar = defaultText ? bar : ToQColor(model_.TextColor());
    const struct {
        QRect clip;
        QColor color;
    } passes[] = {{done, overBar}, {rest, besideBar}};
    for (const auto& pass : passes) {
        // A part with no area, such as the done part at the start, gets no pass.
        if (pass.clip.isEmpty()) continue;
        painter.setClipRect(pass.clip);
        painter.setPen(pass.color);
        // Both passes centre the same text on the whole widget, so the two clipped halves join
        // into one line of text.
        painter.drawText(QRect(0, 0, width(), height()), Qt::AlignCenter | Qt::TextSingleLine,
                         text);
    }
}

}  // namespace velora
