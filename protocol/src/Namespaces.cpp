// The generated namespace table, defined once for the client and the server.
#include "ns2.nsmap"
#include "soapH.h"
