#pragma once

#include <QByteArray>
#include <QString>

// Why an open may have failed, for an error line: " (permission denied:
// see README, 'Using a real module')" where the node refuses this user.
QString OpenFailureHint(const QByteArray& path);
