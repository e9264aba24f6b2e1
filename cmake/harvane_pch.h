// Headers precompiled once for every library (and taken into the test
// programs' header): the Qt classes most of the libraries' units include,
// never whole modules. The file, folder and list classes bring the standard
// library's file system and Qt's JSON and CBOR values; the line editor, item
// view and file dialog most of Qt Widgets' event and style classes.
#pragma once
#ifdef __cplusplus
#include <QAbstractItemView>
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QLineEdit>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QWidget>
#endif
