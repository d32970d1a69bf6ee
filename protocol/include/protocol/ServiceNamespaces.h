#pragma once
// The generated namespace table of the service (defined in the protocol
// library). Install it on every context with soap_set_namespaces().
#include <stdsoap2.h>

extern SOAP_NMAC struct Namespace namespaces[];
