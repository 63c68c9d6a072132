// What the branding file ("branding.props" in the program's folder) sets: the product
// and company names the windows show, the help address and how it opens, the sign-in's
// server and register link, and the background logo and tile colour.
#pragma once

#include <QString>

namespace pellory {

struct Branding {
  QString ProductName = QStringLiteral("Backup");
  QString CompanyName;
  QString HelpURL;
  bool HelpIsPopup = false;
  QString AccountRegisterURL;
  QString DefaultLoginServerURL;
  bool HideBackgroundLogo = false;
  QString TileBackgroundColor;
};

}  // namespace pellory
