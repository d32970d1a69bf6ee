#pragma once
// Owners of the MuPDF objects a function makes: dropped when the owner goes,
// however the function is left. The pointer is a plain member, so a step
// inside fz_try may set it.
#include "Context.h"

namespace PdfSdk::Model {

template <typename T, void (*Drop)(fz_context*, T*)>
struct Holder {
  explicit Holder(fz_context* context, T* object = nullptr) : ctx(context), ptr(object) {}
  ~Holder() { Drop(ctx, ptr); }
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;

  fz_context* ctx;
  T* ptr;
};

using PixmapHolder = Holder<fz_pixmap, fz_drop_pixmap>;
using BufferHolder = Holder<fz_buffer, fz_drop_buffer>;
using DeviceHolder = Holder<fz_device, fz_drop_device>;

}  // namespace PdfSdk::Model
