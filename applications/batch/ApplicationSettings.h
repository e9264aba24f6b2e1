#pragma once
// The applications library's settings: section [Applications] of Harvane.ini
// in the configuration folder (GetWinDir). None of them is compiled in.
//
//   Source             the sending program's identifier in every batch (nine digits)
//   CheckServiceUrl    the agency's check service host, "https://..." (no path)
//   CheckServiceNamespace  the services' namespace URI (SOAPAction and body)
//   CheckServiceTimeout    seconds without transfer before a check gives up (60)
//   CheckServiceCACertificates  a PEM file of further trusted CA certificates
//
// Sections and keys are matched case-insensitively; a value may stand in
// double quotes.

#include "quillon_global.h"

#include <QString>

struct QUILLON_EXPORT TApplicationsSettings {
  QString source;
  QString checkServiceUrl;
  QString checkServiceNamespace;
  int checkServiceTimeout = 60;
  QString checkServiceCACertificates;

  // The settings of Harvane.ini in the configuration folder.
  static TApplicationsSettings Read();
  // The settings of that ini file (missing file: the defaults).
  static TApplicationsSettings ReadFrom(const QString& iniFile);
};

// The Source identifier checked: raises EQorException unless it is nine decimal digits.
QUILLON_EXPORT QString CheckedBatchSource(const QString& source);
