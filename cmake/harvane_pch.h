// Headers precompiled once per library and per test program: the few Qt
// headers nearly every translation unit includes, never whole modules.
#pragma once
#ifdef __cplusplus
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#endif
