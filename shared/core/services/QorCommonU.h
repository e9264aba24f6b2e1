#pragma once
// Unit QorCommonU: file versions, the system folders and pictures kept in
// blob values.
//
// Version information: a library of this system reports its version through
// the extern "C" export QorVersionInfo, which returns UTF-8 lines name=value:
// "FileVersion" (major.minor.release.build), "LastMinor1" .. for every
// earlier major version, "DateUpdate" (dd.MM.yyyy) and "CompanyName". The
// running program reports the application version. A file without it has no
// version information.

#include "corvex_global.h"

#include <QByteArray>
#include <QList>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>

class QIODevice;
class QLabel;

CORVEX_EXPORT bool GetFileVer(const QString& path, const QString& fileName, quint16& major, quint16& minor,
                              quint16& release, quint16& build, QStringList* list, QVariant& dateUpdate,
                              QString& companyName);
CORVEX_EXPORT bool GetFileVer(const QString& path, const QString& fileName, quint16& major, quint16& minor,
                              quint16& release);

// The configuration folder (where Harvane.ini lives), the program folder
// (where the libraries are) and the temporary folder (with a trailing "/").
CORVEX_EXPORT QString GetWinDir();
CORVEX_EXPORT QString GetWinSystemDir();
CORVEX_EXPORT QString GetWinTempDir();

// Shows the picture in the blob value (a null value clears it); flag is not used.
CORVEX_EXPORT void ShowJPEGPicFromBlobFd(QLabel* image, const QVariant& blob, int flag = 0);
CORVEX_EXPORT void ShowBMPPicFromBlobFd(QLabel* image, const QVariant& blob, int flag = 0);
// From the first two bytes at position 0: "BM" -> "BMP", FF D8 -> "JPEG"
// (ext "JPG"); false with empty results otherwise. The stream stays after them.
CORVEX_EXPORT bool FindGraphicClass(QIODevice* stream, QByteArray& format, QString& ext);
// Where a picture w x h is drawn in a square of side s (corners inclusive as
// given: left, top, right, bottom).
CORVEX_EXPORT QRect PictureRectInSquare(int w, int h, int s);
// Adds the JPEG picture of a non-null blob scaled into a square of
// imageWidth, masked by white; returns its index, or def for a null blob.
CORVEX_EXPORT int AddPictureFromBlobToImageList(const QVariant& blob, QList<QPixmap>& list, int imageWidth, int def);
// Adds the bitmap of a non-null blob masked by its transparent colour (the
// bottom-left pixel); returns its index, or def.
CORVEX_EXPORT int AddMenuIconFromBlobToImageList(const QVariant& blob, QList<QPixmap>& list, int def);
