// Read by Qt's moc before each header it scans. moc follows includes into the standard library,
// and without the library's configuration macros seen first it fails on <compare> and <concepts>.
#include <version>
