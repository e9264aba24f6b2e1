// Headers precompiled once per library and once for all tests: the Qt
// headers nearly every translation unit includes.
#pragma once
#ifdef __cplusplus
#include <QtCore>
#include <QtGui>
#include <QtWidgets>
#include <QtSql>
#include <QtXml>
#endif
