/*
 * Builds the About dialog: the application icon beside a bold version line, the four links of
 * kLinks, and an OK button. Each child that tests reach gets its numeric identifier as its object
 * name, and that name is how Link finds it.
 */
#include "ui/AboutDlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/AppIcon.h"
#include "ui/CHyperLink.h"
#include "ui/SiteAddresses.h"

namespace velora {
namespace {

struct LinkRow {
    int id;
    const char* text;  // empty: the link shows its address
    const char* address;
};
constexpr LinkRow kLinks[] = {
    {CAboutDlg::kHomepageLink, "", kProductPage},
    {CAboutDlg::kSupportLink, "Online Support", kSupportPage},
    {CAboutDlg::kManualLink, "Online Manual", kManualPage},
    {CAboutDlg::kFaqLink, "Online FAQ", kFaqPage},
};

}  // namespace

// QString::arg with two arguments fills %1 and %2 in one pass, so a product name that holds "%2"
// is not replaced a second time.
QString VersionLine(const QString& productName, const QString& version) {
    return QString("%1 Version %2").arg(productName, version);
}

CAboutDlg::CAboutDlg(const QString& productName, const QString& version, QWidget* parent) : QDialog(parent) {
    setObjectName("100");
    setWindowTitle("About " + productName);

    auto* icon = new QLabel(this);
    icon->setPixmap(ApplicationIcon().pixmap(48, 48));
    icon->setAlignment(Qt::AlignTop);

    auto* versionLine = new QLabel(VersionLine(productName, version), this);
    versionLine->setObjectName(QString::number(kVersionLine));
    QFont bold = versionLine->font();
    bold.setBold(true);
    versionLine->setFont(bold);

    auto* text = new QVBoxLayout;
    text->addWidget(versionLine);
    text->addSpacing(6);
    for (const LinkRow& row : kLinks) {
        // The homepage row has empty text, so the following SetLinkAddress puts the address in as
        // the shown text.
        auto* link = new CHyperLink(QString::fromUtf8(row.text), this);
        link->setObjectName(QString::number(row.id));
        link->SetLinkAddress(QString::fromUtf8(row.address));
        text->addWidget(link);
    }

    auto* body = new QHBoxLayout;
    body->addWidget(icon);
    body->addSpacing(12);
    body->addLayout(text, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("1");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(16, 16, 16, 12);
    page->addLayout(body);
    page->addSpacing(8);
    page->addWidget(buttons);
    // Fixed at the laid-out size hint, so the dialog cannot be resized.
    setFixedSize(sizeHint());
}

// findChild returns null when no child has that object name.
CHyperLink* CAboutDlg::Link(int id) const { return findChild<CHyperLink*>(QString::number(id)); }

}  // namespace velora
