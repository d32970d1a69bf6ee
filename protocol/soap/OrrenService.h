// Service description of the conversion server, read by soapcpp2 at build time.
// The prefix ns2 has no declared namespace, so the generator's default
// ("http://tempuri.org/ns2.xsd") and its literal style apply. Strings are 8-bit
// char* so that an absent cReq reaches the handler as null.

int ns2__getCountPage(char* cReq, char*& sRes);
int ns2__checkPassword(char* cReq, char*& sRes);
int ns2__startConvert(char* cReq, char*& sRes);
int ns2__getConvertStatus(char* cReq, char*& sRes);
