/*
 * Rewrites a page's content stream through a filtering pdf_processor. Each operator passes on to a
 * buffer processor, while a Marker follows the graphics and text state beside it. For each
 * text-showing operator the Marker works out where every glyph lands, asks the TargetFinder which
 * element each glyph stands in, and wraps the operator in a sequence for the element with the most
 * glyphs. Images, shadings, forms and paths are matched by their box or start point instead. Each
 * new element sequence takes the next MCID, and the list of owning elements comes back with the
 * buffer.
 */
#include "tagged/ContentTagger.h"

#include <map>
#include <memory>
#include <vector>

namespace PdfSdk::Tagged {
namespace {

// The graphics state parameters the position of text depends on.
struct GraphicsState {
  // Starts as the identity; the Marker's constructor replaces the bottom entry's ctm with the
  // caller's, so every box computed below is in page model coordinates.
  fz_matrix ctm = fz_identity;
  // scale is Tz as a fraction (Tz 100 gives 1); size stays 0 until a Tf, which collapses every
  // glyph box to a point.
  float charSpace = 0, wordSpace = 0, scale = 1, leading = 0, size = 0, rise = 0;
  pdf_font_desc* font = nullptr;  // kept in Marker::fonts
};

// Follows the state the content stream builds and decides which marked-content sequence is open;
// every BMC, BDC and EMC it emits goes straight to out_, interleaved with what the Processor
// forwards, so whether a Marker call comes before or after forwarding decides where a sequence
// begins or ends.
class Marker {
 public:
  Marker(fz_context* ctx, pdf_document* doc, pdf_processor* out, fz_matrix ctm,
         const TargetFinder& find)
      : ctx_(ctx), doc_(doc), out_(out), find_(find) {
    // The caller's ctm maps PDF space to the page model, so glyph and image boxes come out in the
    // coordinates find_ is asked about.
    stack_.back().ctm = ctm;
  }
  // Releases each font SetFont kept, once per keep.
  ~Marker() {
    for (pdf_font_desc* font : fonts_) pdf_drop_font(ctx_, font);
  }
  Marker(const Marker&) = delete;
  Marker& operator=(const Marker&) = delete;

  pdf_processor* Out() const { return out_; }
  pdf_document* Document() const { return doc_; }
  // Moves the list out: for each MCID, counting from 0, the element it was opened for. Meant to be
  // called once, after processing.
  std::vector<int> TakeMcids() { return std::move(mcids_); }
  GraphicsState& State() { return stack_.back(); }

  // Closing first keeps each sequence inside one q/Q pair; a path being built also ends, so the
  // next m or re marks afresh. The pushed copy makes the new top start from the saved state.
  void Save() {
    Close();
    inPath_ = false;
    stack_.push_back(stack_.back());
  }
  void Restore() {
    Close();
    inPath_ = false;
    // The bottom entry is never popped, so an unbalanced Q leaves the state as it is instead of
    // emptying the stack.
    if (stack_.size() > 1) stack_.pop_back();
  }
  // A sequence may hold a text object or lie within one, never straddle it.
  void BeginText() {
    Close();
    // BT resets both the text matrix and the line matrix to the identity.
    tm_ = tlm_ = fz_identity;
    inPath_ = false;
  }
  void EndText() { Close(); }
  void SetTextMatrix(fz_matrix m) { tm_ = tlm_ = m; }
  // Td moves from the start of the current line (tlm_), not from where the last glyph ended, and
  // both matrices take the result.
  void MoveText(float tx, float ty) { tm_ = tlm_ = fz_pre_translate(tlm_, tx, ty); }
  // T* moves by the leading: with TL 14 the line matrix moves by (0, -14).
  void NextLine() { MoveText(0, -State().leading); }
  // A TJ number is in thousandths of text space, positive moving left: -250 at size 12 and scale 1
  // moves tm_ 3 units right. Only tm_ moves; the line start stays.
  void Adjust(float amount) {
    tm_ = fz_pre_translate(tm_, -amount / 1000 * State().size * State().scale, 0);
  }
  // Fonts are kept for the Marker's whole life because saved states on the stack may still point
  // at a font after a later Tf. A null font is stored but shows nothing.
  void SetFont(pdf_font_desc* font) {
    if (font != nullptr) fonts_.push_back(pdf_keep_font(ctx_, font));
    State().font = font;
  }

  // Advances over the glyphs of a string, counting where they stand.
  void Show(const unsigned char* s, size_t len) {
    // Without a font nothing is voted for and the text position does not advance.
    const GraphicsState& g = State();
    if (g.font == nullptr) return;
    // Text space to user space before tm_: the font size, stretched horizontally by Tz and raised
    // by Ts.
    const fz_matrix size = fz_make_matrix(g.size * g.scale, 0, 0, g.size, 0, g.rise);
    const unsigned char* end = s + len;
    while (s < end) {
      unsigned int code = 0;
      // Decodes one character code of one or more bytes; stepping at least one byte keeps the loop
      // moving over bytes that do not decode.
      const int n = pdf_decode_cmap(g.font->encoding, const_cast<unsigned char*>(s),
                                    const_cast<unsigned char*>(end), &code);
      s += n > 0 ? n : 1;
      int cid = pdf_lookup_cmap(g.font->encoding, code);
      // A code the cmap does not map takes the width of CID 0.
      if (cid < 0) cid = 0;
      // Widths are in thousandths of the em, so 500 becomes 0.5 of the font size.
      const float w = static_cast<float>(pdf_lookup_hmtx(ctx_, g.font, cid).w) / 1000;
      const fz_matrix trm = fz_concat(size, fz_concat(tm_, g.ctm));
      // Each glyph votes with a box as wide as its advance and 0.7 em tall, standing on the
      // baseline.
      Vote(fz_transform_rect(fz_make_rect(0, 0, w, 0.7f), trm), false);
      // Word spacing applies only to a single-byte code 32.
      const float space = (n == 1 && code == 32) ? g.wordSpace : 0;
      // At size 12, scale 1, width 0.5, Tc 0 and no word space, the glyph moves tm_ 6 units along
      // its line.
      tm_ = fz_pre_translate(tm_, (w * g.size + g.charSpace + space) * g.scale, 0);
    }
  }

  // Opens the sequence of the element most of the votes since the last
  // text-showing operator went to.
  void MarkText() {
    // With no glyphs counted (no font, an empty string) any sequence already open stays open for
    // this operator.
    if (votes_.empty()) return;
    auto best = votes_.begin();
    // Only a strictly higher count replaces the leader, so ties go to the lowest key in the map:
    // an artifact (-1) wins a tie with any element.
    for (auto it = votes_.begin(); it != votes_.end(); ++it)
      if (it->second.count > best->second.count) best = it;
    const Target target = best->second.target;
    // Clearing here keeps one operator's glyphs from swaying the next operator's choice.
    votes_.clear();
    Open(target);
  }

  // An image drawn into the unit square.
  void MarkImage() { MarkDrawing(fz_transform_rect(fz_unit_rect, State().ctm), true); }

  // Drawings other than text and images belong to the figure they stand
  // in. A form outside any figure may hold text that belongs to anything,
  // so it stays unmarked; shadings and paths elsewhere (rules, frames,
  // backgrounds) are page furniture.
  void MarkForm(fz_rect box) { MarkDrawing(box, false); }
  void MarkShading(fz_rect box) { MarkDrawing(box, true); }

  // A path is marked as a whole: its sequence opens before the first
  // segment (the operators that build and paint a path may not be parted)
  // and goes to the figure the path starts in.
  void BeginPath(float x, float y) {
    // Later segments of the same path add nothing; inPath_ is cleared by painting, q, Q and BT.
    if (inPath_) return;
    inPath_ = true;
    const fz_point start = fz_transform_point_xy(x, y, State().ctm);
    MarkDrawing(fz_make_rect(start.x, start.y, start.x, start.y), true);
  }
  void EndPath() { inPath_ = false; }

  // Ends the open sequence, element or artifact, with one EMC; nothing is written when none is
  // open.
  void Close() {
    if (open_ == kNone) return;
    if (out_->op_EMC) out_->op_EMC(ctx_, out_);
    open_ = kNone;
  }

  // The page's own marked content: optional content stays (it decides what
  // is shown), any other tagging gives way to ours.
  void BeginOwn(const char* tag, pdf_obj* raw, pdf_obj* cooked, bool properties) {
    // Only BDC passes properties true, so a page BMC is never kept; of BDCs, only tag OC is.
    const bool keep = properties && std::string(tag) == "OC";
    // Every begin records whether it was written, so each page EMC can be matched to its begin and
    // only the kept ones are written back.
    own_.push_back(keep);
    if (!keep) return;
    // Our sequence is closed before the page's OC opens, so the two nest.
    Close();
    if (out_->op_BDC) out_->op_BDC(ctx_, out_, tag, raw, cooked);
  }
  void EndOwn() {
    // An EMC without a matching begin is dropped.
    if (own_.empty()) return;
    const bool kept = own_.back();
    own_.pop_back();
    if (!kept) return;
    Close();
    if (out_->op_EMC) out_->op_EMC(ctx_, out_);
  }

 private:
  // kNone: no sequence open; kArtifact: an artifact sequence; any other value of open_ is the
  // element whose sequence is open. Both lie below every element index.
  static constexpr int kNone = -2;
  static constexpr int kArtifact = -1;

  struct Tally {
    Target target;
    int count = 0;
  };

  // Opens the sequence of the figure box stands in; when there is none, an
  // artifact's, or none at all unless artifactOutside.
  void MarkDrawing(fz_rect box, bool artifactOutside) {
    // Drawings ask find_ with image set, whatever kind they are.
    Placement at;
    at.box = box;
    at.centre = fz_make_point((box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2);
    at.image = true;
    const Target target = find_(at);
    // In a figure the figure's sequence opens; outside, artifactOutside chooses between an
    // artifact (find_ gave element -1) and closing, which leaves the drawing unmarked.
    if (target.element >= 0 || artifactOutside)
      Open(target);  // the figure's paths in a row share one sequence
    else
      Close();
  }

  void Vote(fz_rect glyph, bool image) {
    Placement at;
    at.box = glyph;
    at.centre = fz_make_point((glyph.x0 + glyph.x1) / 2, (glyph.y0 + glyph.y1) / 2);
    at.image = image;
    const Target target = find_(at);
    // Every negative element counts under its own key; the target kept is the last one seen for
    // that key.
    Tally& tally = votes_[target.element];
    tally.target = target;
    ++tally.count;
  }

  // Any negative element means an artifact, so all of them share one artifact sequence.
  void Open(const Target& target) {
    const int wanted = target.element < 0 ? kArtifact : target.element;
    // An element's sequence continues only while its tag equals the tag it was opened with;
    // otherwise a new sequence, and a new MCID, begins.
    if (wanted == open_ && wanted == kArtifact) return;
    if (wanted == open_ && lastTag_ == target.tag) return;
    Close();
    if (wanted == kArtifact) {
      if (out_->op_BMC) out_->op_BMC(ctx_, out_, "Artifact");
    } else {
      pdf_obj* props = pdf_new_dict(ctx_, doc_, 1);
      fz_try(ctx_) {
        // The MCID is the number of element sequences opened so far: the third one on a page gets
        // MCID 2, and mcids_[2] records its element.
        pdf_dict_put_int(ctx_, props, PDF_NAME(MCID), static_cast<int64_t>(mcids_.size()));
        if (out_->op_BDC) out_->op_BDC(ctx_, out_, target.tag.c_str(), props, props);
      }
      // The dictionary is released whether or not the output call throws; an exception is then
      // passed on.
      fz_always(ctx_) { pdf_drop_obj(ctx_, props); }
      fz_catch(ctx_) { fz_rethrow(ctx_); }
      mcids_.push_back(target.element);
      lastTag_ = target.tag;
    }
    open_ = wanted;
  }

  fz_context* ctx_;
  pdf_document* doc_;
  pdf_processor* out_;
  // Held by reference: the TargetFinder must outlive the Marker.
  const TargetFinder& find_;
  // One entry from the start, so State() always has a top.
  std::vector<GraphicsState> stack_{1};
  std::vector<pdf_font_desc*> fonts_;
  // tm_ is where the next glyph goes; tlm_ is where the current line began.
  fz_matrix tm_ = fz_identity, tlm_ = fz_identity;
  // Glyph counts per element since the last text-showing operator.
  std::map<int, Tally> votes_;
  // One entry for each page BMC or BDC still open: whether it was written out.
  std::vector<bool> own_;
  std::vector<int> mcids_;
  int open_ = kNone;
  // Tag of the last element sequence opened; artifact sequences leave it unchanged.
  std::string lastTag_;
  bool inPath_ = false;
};

// The processor: every operator goes on to the output processor; the ones
// that move text, draw text or images, or mark content are watched.
struct Processor {
  // First member, so M() can cast the pdf_processor pointer back to Processor.
  pdf_processor super;
  Marker* marker;
};

// Valid only for processors made by NewProcessor.
Marker& M(pdf_processor* proc) { return *reinterpret_cast<Processor*>(proc)->marker; }
pdf_processor* Out(pdf_processor* proc) { return M(proc).Out(); }

// The partial specialisation deduces the argument types from the member's function pointer type,
// so one template forwards any operator unchanged; output operators left null are skipped.
template <auto Member>
struct Forward;
template <typename... A, void (*pdf_processor::*Member)(fz_context*, pdf_processor*, A...)>
struct Forward<Member> {
  static void Call(fz_context* ctx, pdf_processor* proc, A... args) {
    pdf_processor* out = Out(proc);
    if (out->*Member) (out->*Member)(ctx, out, args...);
  }
};

// clang-format off
#define TEXAVO_PROCESSOR_OPS(X)                                                     \
  X(op_w) X(op_j) X(op_J) X(op_M) X(op_d) X(op_ri)                                  \
  X(op_i) X(op_gs_begin) X(op_gs_BM) X(op_gs_ca) X(op_gs_CA) X(op_gs_SMask)         \
  X(op_gs_end) X(op_q) X(op_Q) X(op_cm) X(op_m) X(op_l)                             \
  X(op_c) X(op_v) X(op_y) X(op_h) X(op_re) X(op_S)                                  \
  X(op_s) X(op_F) X(op_f) X(op_fstar) X(op_B) X(op_Bstar)                           \
  X(op_b) X(op_bstar) X(op_n) X(op_W) X(op_Wstar) X(op_BT)                          \
  X(op_ET) X(op_Tc) X(op_Tw) X(op_Tz) X(op_TL) X(op_Tf)                             \
  X(op_Tr) X(op_Ts) X(op_Td) X(op_TD) X(op_Tm) X(op_Tstar)                          \
  X(op_TJ) X(op_Tj) X(op_squote) X(op_dquote) X(op_d0) X(op_d1)                     \
  X(op_CS) X(op_cs) X(op_SC_pattern) X(op_sc_pattern) X(op_SC_shade) X(op_sc_shade) \
  X(op_SC_color) X(op_sc_color) X(op_G) X(op_g) X(op_RG) X(op_rg)                   \
  X(op_K) X(op_k) X(op_BI) X(op_sh) X(op_Do_image) X(op_Do_form)                    \
  X(op_MP) X(op_DP) X(op_BMC) X(op_BDC) X(op_EMC) X(op_BX)                          \
  X(op_EX) X(op_gs_OP) X(op_gs_op) X(op_gs_OPM) X(op_gs_UseBlackPtComp) X(op_END)
// clang-format on

// Where a form draws through ctm: the bounds of its marks within its box
// (many forms are given the whole page as their box); the box when they
// cannot be read.
fz_rect FormArea(fz_context* ctx, pdf_document* doc, pdf_obj* form, pdf_obj* outer, fz_matrix ctm) {
  // The form's own Matrix applies before ctm.
  const fz_matrix matrix = fz_concat(pdf_xobject_matrix(ctx, form), ctm);
  const fz_rect box = fz_transform_rect(pdf_xobject_bbox(ctx, form), matrix);
  pdf_obj* resources = pdf_xobject_resources(ctx, form);
  fz_rect drawn = fz_empty_rect;
  fz_device* device = nullptr;
  pdf_processor* run = nullptr;
  fz_var(device);
  fz_var(run);
  fz_try(ctx) {
    // Runs the form through a bounding-box device to find where its marks fall, with the form's
    // resources when it has them and the outer ones otherwise.
    device = fz_new_bbox_device(ctx, &drawn);
    run = pdf_new_run_processor(ctx, device, matrix, "View", nullptr, nullptr, nullptr);
    pdf_process_contents(ctx, run, doc, resources != nullptr ? resources : outer, form, nullptr);
    pdf_close_processor(ctx, run);
    fz_close_device(ctx, device);
  }
  fz_always(ctx) {
    pdf_drop_processor(ctx, run);
    fz_drop_device(ctx, device);
  }
  // If the form cannot be run, its whole box is used.
  fz_catch(ctx) { return box; }
  // Nothing drawn also gives the box; otherwise marks lying beyond the box are cut off by the
  // intersection.
  return fz_is_empty_rect(drawn) ? box : fz_intersect_rect(drawn, box);
}

// Path painting operators end the path they paint.
template <auto Member>
struct Paint;
// Forwarding before the path ends keeps the painting operator in the sequence the path opened.
template <typename... A, void (*pdf_processor::*Member)(fz_context*, pdf_processor*, A...)>
struct Paint<Member> {
  static void Call(fz_context* ctx, pdf_processor* proc, A... args) {
    Forward<Member>::Call(ctx, proc, args...);
    M(proc).EndPath();
  }
};

void OpM(fz_context* ctx, pdf_processor* proc, float x, float y) {
  // The sequence opens before m is written, so the whole path lies inside it.
  M(proc).BeginPath(x, y);
  Forward<&pdf_processor::op_m>::Call(ctx, proc, x, y);
}
void OpRe(fz_context* ctx, pdf_processor* proc, float x, float y, float w, float h) {
  M(proc).BeginPath(x, y);
  Forward<&pdf_processor::op_re>::Call(ctx, proc, x, y, w, h);
}
void OpSh(fz_context* ctx, pdf_processor* proc, const char* name, fz_shade* shade) {
  // Bounds through the current ctm; a shading outside every figure becomes an artifact, and its
  // sequence closes right after the operator.
  M(proc).MarkShading(fz_bound_shade(ctx, shade, M(proc).State().ctm));
  Forward<&pdf_processor::op_sh>::Call(ctx, proc, name, shade);
  M(proc).Close();
}

void OpQ(fz_context* ctx, pdf_processor* proc) {
  M(proc).Save();
  Forward<&pdf_processor::op_q>::Call(ctx, proc);
}
void OpRestore(fz_context* ctx, pdf_processor* proc) {
  M(proc).Restore();
  Forward<&pdf_processor::op_Q>::Call(ctx, proc);
}
void OpCm(fz_context* ctx, pdf_processor* proc, float a, float b, float c, float d, float e,
          float f) {
  GraphicsState& g = M(proc).State();
  // cm premultiplies: the new matrix applies before the current ctm.
  g.ctm = fz_concat(fz_make_matrix(a, b, c, d, e, f), g.ctm);
  Forward<&pdf_processor::op_cm>::Call(ctx, proc, a, b, c, d, e, f);
}
void OpBT(fz_context* ctx, pdf_processor* proc) {
  M(proc).BeginText();
  Forward<&pdf_processor::op_BT>::Call(ctx, proc);
}
void OpET(fz_context* ctx, pdf_processor* proc) {
  M(proc).EndText();
  Forward<&pdf_processor::op_ET>::Call(ctx, proc);
}
void OpTc(fz_context* ctx, pdf_processor* proc, float v) {
  M(proc).State().charSpace = v;
  Forward<&pdf_processor::op_Tc>::Call(ctx, proc, v);
}
void OpTw(fz_context* ctx, pdf_processor* proc, float v) {
  M(proc).State().wordSpace = v;
  Forward<&pdf_processor::op_Tw>::Call(ctx, proc, v);
}
void OpTz(fz_context* ctx, pdf_processor* proc, float v) {
  // Tz is a percentage: 50 gives a scale of 0.5.
  M(proc).State().scale = v / 100;
  Forward<&pdf_processor::op_Tz>::Call(ctx, proc, v);
}
void OpTL(fz_context* ctx, pdf_processor* proc, float v) {
  M(proc).State().leading = v;
  Forward<&pdf_processor::op_TL>::Call(ctx, proc, v);
}
void OpTs(fz_context* ctx, pdf_processor* proc, float v) {
  M(proc).State().rise = v;
  Forward<&pdf_processor::op_Ts>::Call(ctx, proc, v);
}
void OpTf(fz_context* ctx, pdf_processor* proc, const char* name, pdf_font_desc* font, float size) {
  M(proc).SetFont(font);
  M(proc).State().size = size;
  Forward<&pdf_processor::op_Tf>::Call(ctx, proc, name, font, size);
}
void OpTd(fz_context* ctx, pdf_processor* proc, float tx, float ty) {
  M(proc).MoveText(tx, ty);
  Forward<&pdf_processor::op_Td>::Call(ctx, proc, tx, ty);
}
void OpTD(fz_context* ctx, pdf_processor* proc, float tx, float ty) {
  // TD also sets the leading to -ty, so after TD 0 -14 each T* moves down 14.
  M(proc).State().leading = -ty;
  M(proc).MoveText(tx, ty);
  Forward<&pdf_processor::op_TD>::Call(ctx, proc, tx, ty);
}
void OpTm(fz_context* ctx, pdf_processor* proc, float a, float b, float c, float d, float e,
          float f) {
  M(proc).SetTextMatrix(fz_make_matrix(a, b, c, d, e, f));
  Forward<&pdf_processor::op_Tm>::Call(ctx, proc, a, b, c, d, e, f);
}
void OpTstar(fz_context* ctx, pdf_processor* proc) {
  M(proc).NextLine();
  Forward<&pdf_processor::op_Tstar>::Call(ctx, proc);
}

// Text-showing operators: the glyphs are counted first (on a copy of the
// text position, the operator itself moves it), the sequence opened, then
// the operator written.
void OpTJ(fz_context* ctx, pdf_processor* proc, pdf_obj* array) {
  // Strings and numbers are walked in order, so each adjustment shifts the glyphs after it.
  Marker& m = M(proc);
  for (int i = 0, n = pdf_array_len(ctx, array); i < n; ++i) {
    pdf_obj* item = pdf_array_get(ctx, array, i);
    if (pdf_is_string(ctx, item))
      m.Show(reinterpret_cast<const unsigned char*>(pdf_to_str_buf(ctx, item)),
             pdf_to_str_len(ctx, item));
    else
      m.Adjust(pdf_to_real(ctx, item));
  }
  m.MarkText();
  Forward<&pdf_processor::op_TJ>::Call(ctx, proc, array);
}
void OpTj(fz_context* ctx, pdf_processor* proc, char* str, size_t len) {
  M(proc).Show(reinterpret_cast<const unsigned char*>(str), len);
  M(proc).MarkText();
  Forward<&pdf_processor::op_Tj>::Call(ctx, proc, str, len);
}
void OpSquote(fz_context* ctx, pdf_processor* proc, char* str, size_t len) {
  M(proc).NextLine();
  M(proc).Show(reinterpret_cast<const unsigned char*>(str), len);
  M(proc).MarkText();
  Forward<&pdf_processor::op_squote>::Call(ctx, proc, str, len);
}
void OpDquote(fz_context* ctx, pdf_processor* proc, float aw, float ac, char* str, size_t len) {
  // The spacings are set before moving and showing and stay in the state afterwards.
  M(proc).State().wordSpace = aw;
  M(proc).State().charSpace = ac;
  M(proc).NextLine();
  M(proc).Show(reinterpret_cast<const unsigned char*>(str), len);
  M(proc).MarkText();
  Forward<&pdf_processor::op_dquote>::Call(ctx, proc, aw, ac, str, len);
}

void OpBI(fz_context* ctx, pdf_processor* proc, fz_image* image, const char* colorspace) {
  // Opening before and closing after puts the image alone in its sequence, so whatever follows
  // starts afresh.
  M(proc).MarkImage();
  Forward<&pdf_processor::op_BI>::Call(ctx, proc, image, colorspace);
  M(proc).Close();
}
void OpDoImage(fz_context* ctx, pdf_processor* proc, const char* name, fz_image* image) {
  M(proc).MarkImage();
  Forward<&pdf_processor::op_Do_image>::Call(ctx, proc, name, image);
  M(proc).Close();
}
void OpDoForm(fz_context* ctx, pdf_processor* proc, const char* name, pdf_obj* form,
              pdf_obj* resources) {
  Marker& m = M(proc);
  // The form's drawn area, not its declared box, decides which figure it falls in.
  m.MarkForm(FormArea(ctx, m.Document(), form, resources, m.State().ctm));
  Forward<&pdf_processor::op_Do_form>::Call(ctx, proc, name, form, resources);
  m.Close();
}

// The page's BMC, BDC and EMC are not forwarded; BeginOwn and EndOwn decide what is written in
// their place.
void OpBMC(fz_context* /*ctx*/, pdf_processor* proc, const char* tag) {
  M(proc).BeginOwn(tag, nullptr, nullptr, false);
}
void OpBDC(fz_context* /*ctx*/, pdf_processor* proc, const char* tag, pdf_obj* raw,
           pdf_obj* cooked) {
  M(proc).BeginOwn(tag, raw, cooked, true);
}
void OpEMC(fz_context* /*ctx*/, pdf_processor* proc) { M(proc).EndOwn(); }
void OpEND(fz_context* ctx, pdf_processor* proc) {
  // Closes the last sequence so its EMC comes before the end of the stream.
  M(proc).Close();
  Forward<&pdf_processor::op_END>::Call(ctx, proc);
}

// Closing the filter closes the buffer processor behind it.
void CloseProcessor(fz_context* ctx, pdf_processor* proc) { pdf_close_processor(ctx, Out(proc)); }

pdf_processor* NewProcessor(fz_context* ctx, Marker* marker) {
  // Allocates room for marker after the base struct.
  auto* p = static_cast<Processor*>(pdf_new_processor(ctx, sizeof(Processor)));
  p->marker = marker;
  pdf_processor& s = p->super;
#define TEXAVO_FORWARD(op) s.op = Forward<&pdf_processor::op>::Call;
  // Every operator first passes straight through; the assignments below then replace the watched
  // ones, so they must come after this.
  TEXAVO_PROCESSOR_OPS(TEXAVO_FORWARD)
#undef TEXAVO_FORWARD
  s.close_processor = CloseProcessor;
  s.op_m = OpM;
  s.op_re = OpRe;
  s.op_sh = OpSh;
  // Every path-painting operator, n included, ends the current path.
  s.op_S = Paint<&pdf_processor::op_S>::Call;
  s.op_s = Paint<&pdf_processor::op_s>::Call;
  s.op_F = Paint<&pdf_processor::op_F>::Call;
  s.op_f = Paint<&pdf_processor::op_f>::Call;
  s.op_fstar = Paint<&pdf_processor::op_fstar>::Call;
  s.op_B = Paint<&pdf_processor::op_B>::Call;
  s.op_Bstar = Paint<&pdf_processor::op_Bstar>::Call;
  s.op_b = Paint<&pdf_processor::op_b>::Call;
  s.op_bstar = Paint<&pdf_processor::op_bstar>::Call;
  s.op_n = Paint<&pdf_processor::op_n>::Call;
  s.op_q = OpQ;
  s.op_Q = OpRestore;
  s.op_cm = OpCm;
  s.op_BT = OpBT;
  s.op_ET = OpET;
  s.op_Tc = OpTc;
  s.op_Tw = OpTw;
  s.op_Tz = OpTz;
  s.op_TL = OpTL;
  s.op_Ts = OpTs;
  s.op_Tf = OpTf;
  s.op_Td = OpTd;
  s.op_TD = OpTD;
  s.op_Tm = OpTm;
  s.op_Tstar = OpTstar;
  s.op_TJ = OpTJ;
  s.op_Tj = OpTj;
  s.op_squote = OpSquote;
  s.op_dquote = OpDquote;
  s.op_BI = OpBI;
  s.op_Do_image = OpDoImage;
  s.op_Do_form = OpDoForm;
  s.op_BMC = OpBMC;
  s.op_BDC = OpBDC;
  s.op_EMC = OpEMC;
  s.op_END = OpEND;
  return &p->super;
}

}  // namespace

MarkedPage MarkPageContent(fz_context* ctx, pdf_document* doc, pdf_page* page, fz_matrix ctm,
                           const TargetFinder& find) {
  MarkedPage marked;
  // Created outside the try so the catch can release it; on success it passes to the caller in the
  // result.
  fz_buffer* buffer = fz_new_buffer(ctx, 4096);
  pdf_processor* out = nullptr;
  pdf_processor* proc = nullptr;
  std::unique_ptr<Marker> marker;
  fz_var(out);
  fz_var(proc);
  fz_try(ctx) {
    out = pdf_new_buffer_processor(ctx, buffer, 0);
    // The Marker writes its sequence operators to out directly, beside what proc forwards there.
    marker = std::make_unique<Marker>(ctx, doc, out, ctm, find);
    proc = NewProcessor(ctx, marker.get());
    pdf_process_contents(ctx, proc, doc, pdf_page_resources(ctx, page),
                         pdf_page_contents(ctx, page), nullptr);
    // Ends any sequence still open before the output is closed.
    marker->Close();
    pdf_close_processor(ctx, proc);
  }
  fz_always(ctx) {
    // Both processors are dropped whether processing succeeded or threw.
    pdf_drop_processor(ctx, proc);
    pdf_drop_processor(ctx, out);
  }
  fz_catch(ctx) {
    fz_drop_buffer(ctx, buffer);
    fz_rethrow(ctx);
  }
  marked.contents = buffer;
  // marker lives past the try so its MCID list can be taken here; its fonts are released when it
  // goes out of scope.
  marked.mcids = marker->TakeMcids();
  return marked;
}

}  // namespace PdfSdk::Tagged
