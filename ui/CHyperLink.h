// A text label that is a web link: link colours that change on hover and after a visit, a
// pointing-hand cursor, the address as its tool tip, and opening through the shell with a
// readable message when that fails.
#pragma once

#include <QColor>
#include <QLabel>

#include <functional>
#include <string>

namespace velora {

class CHyperLink : public QLabel {
    Q_OBJECT
public:
    enum Underline { UnderlineHover = -1, UnderlineNever = 0, UnderlineAlways = 1 };

    explicit CHyperLink(QWidget* parent = nullptr);
    explicit CHyperLink(const QString& text, QWidget* parent = nullptr);

    // Stores the address, resizes to the text (auto-size) and shows it as the tool tip.
    void SetLinkAddress(const QString& address);
    QString LinkAddress() const { return address_; }

    void SetColors(const QColor& unvisited, const QColor& visited, const QColor& hover);
    QColor CurrentColor() const;
    void SetUnderline(Underline mode);
    Underline UnderlineMode() const { return underline_; }
    void SetAutoSize(bool autoSize);
    void SetVisited(bool visited);
    bool Visited() const { return visited_; }
    bool Over() const { return over_; }

    // What a click does: opens the address through the opener; visited on success, the error
    // message otherwise. Returns the opener's result (above 32 = success).
    int OpenLink();

    // The opener (default: the platform's shell open); tests replace it.
    void SetOpener(std::function<int(const std::string&)> opener) { opener_ = std::move(opener); }
    // When the opener fails: the registered browser's command line ("" for none) and how a
    // command line is started (defaults: the platform's).
    void SetBrowserFallback(std::function<std::string()> registeredCommand,
                            std::function<int(const std::string&)> startCommand) {
        registeredBrowser_ = std::move(registeredCommand);
        startCommand_ = std::move(startCommand);
    }

    static const QColor kUnvisitedColor, kVisitedColor, kHoverColor;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // Beeps and shows "Unable to open hyperlink:..."; tests replace the message box.
    virtual void ReportError(const QString& message);

private:
    void SetUp();
    void PositionWindow();
    void ApplyFont();

    QString address_;
    QColor unvisited_ = kUnvisitedColor;
    QColor visited_color_ = kVisitedColor;
    QColor hover_ = kHoverColor;
    bool over_ = false;
    bool visited_ = false;
    Underline underline_ = UnderlineHover;
    bool autoSize_ = true;
    std::function<int(const std::string&)> opener_;
    std::function<std::string()> registeredBrowser_;
    std::function<int(const std::string&)> startCommand_;
};

}  // namespace velora
