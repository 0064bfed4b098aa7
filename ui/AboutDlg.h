// The About box: the program's name and version and four links to its web pages.
#pragma once

#include <QDialog>

namespace velora {

class CHyperLink;

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    // Link identifiers, also the links' object names; the version line is "1026".
    static constexpr int kHomepageLink = 1024;
    static constexpr int kSupportLink = 1025;
    static constexpr int kVersionLine = 1026;
    static constexpr int kManualLink = 1027;
    static constexpr int kFaqLink = 1028;

    // productName and version as the options give them.
    CAboutDlg(const QString& productName, const QString& version, QWidget* parent = nullptr);

    CHyperLink* Link(int id) const;
};

// "%s Version %s".
QString VersionLine(const QString& productName, const QString& version);

}  // namespace velora
