/*
 * Maps errno values to status codes: disk full or over quota, access denied, name too long, or a
 * generic failure.
 */
#include "pdfsdk/Status.h"

#include <cerrno>

namespace PdfSdk::StatusCode {

int FromErrno(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return DiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
      return AccessDenied;
    case ENAMETOOLONG:
      return NameTooLong;
    default:
      return Failed;
  }
}

}  // namespace PdfSdk::StatusCode
