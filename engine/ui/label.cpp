/*
 * Loads a label's fields, swaps in looked-up text on activation and turns the result into a text
 * draw item. The steps share text_: reading sets it, activation may replace it, and drawing copies
 * it out.
 */
#include "engine/ui/label.h"

#include <utility>

#include "engine/io/component_registry.h"
#include "engine/ui/text_lookup.h"

namespace engine {

namespace {

struct Alignment {
  TextAlign align;
  std::optional<TextVAlign> valign;  // empty: the plain "Left" | "Center" | "Right" forms
};

}  // namespace

void Label::ReadFields(FieldReader& reader) {
  std::string text;
  if (reader.Read("text", text)) text_ = std::move(text);
  reader.Read("fontSize", fontSize);
  reader.Read("color", color);
  reader.Read("raycastTarget", raycastTarget);
  reader.Read("wrap", wrap);
  reader.Read("key", key);
  reader.Read("translate", translate);

  using A = TextAlign;
  using V = TextVAlign;
  // Starts from the current values, so the fields already set are the defaults for the read.
  Alignment alignment{align, valign};
  if (reader.ReadEnum("alignment", alignment,
                      {{"UpperLeft", {A::Left, V::Top}},
                       {"UpperCenter", {A::Center, V::Top}},
                       {"UpperRight", {A::Right, V::Top}},
                       {"MiddleLeft", {A::Left, V::Middle}},
                       {"MiddleCenter", {A::Center, V::Middle}},
                       {"MiddleRight", {A::Right, V::Middle}},
                       {"LowerLeft", {A::Left, V::Bottom}},
                       {"LowerCenter", {A::Center, V::Bottom}},
                       {"LowerRight", {A::Right, V::Bottom}},
                       {"Left", {A::Left, std::nullopt}},
                       {"Center", {A::Center, std::nullopt}},
                       {"Right", {A::Right, std::nullopt}}})) {
    align = alignment.align;
    // A plain "Left" carries no vertical part, so valign keeps the value it had.
    if (alignment.valign) valign = *alignment.valign;
  }
  // Read after "alignment" so that it wins: "UpperLeft" with "Bottom" ends as Left and Bottom.
  reader.ReadEnum("valign", valign,
                  {{"Top", V::Top}, {"Middle", V::Middle}, {"Bottom", V::Bottom}});
}

void Label::OnActivated() {
  // The present text goes in as the fallback for a key that is not found.
  if (!key.empty()) text_ = LocalText(engine(), key, text_);
}

bool Label::BuildDrawItem(const GraphicPlacement& placement, DrawItem& out) const {
  if (text_.empty()) return false;
  if (!PlaceItem(placement, placement.localRect, out)) return false;
  out.kind = DrawItem::Kind::Text;
  out.source.assign(text_);
  // Only the vertical scale sizes the font: 32 at a y scale of 0.5 draws at 16, whatever x is.
  out.textStyle = {fontSize * placement.worldScale.y, align, valign, wrap};
  out.uv = {0, 0, 1, 1};
  return true;
}

}  // namespace engine
