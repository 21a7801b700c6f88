#pragma once

class QCPAxis;

// Makes axis a time axis of elapsed seconds: labels "mm:ss" up to an hour,
// "h:mm:ss" once the range reaches past it (never "61:15"), and the axis
// label names the form in use. Keys are durations, not points in time, so
// no local zone offset enters (a date-time ticker shows 30:00 at key 0 in
// a zone half an hour off a whole hour).
void UseElapsedTimeAxis(QCPAxis* axis);
