#include "app/program_resources.h"

#include "app/dialog_templates.h"
#include "app/resource_ids.h"

namespace {

// The strips' bitmaps (139: 213 x 24, 140: 24 x 147) and icon 128 (32 x 32
// and 16 x 16), drawn as XPM text.
#include "app/icon_128.xpm"
#include "app/icon_128_small.xpm"
#include "app/play_list_strip_140.xpm"
#include "app/transport_strip_139.xpm"

}  // namespace

platform::ResourceTable programResources() {
  platform::ResourceTable table;
  for (platform::DialogTemplate dialogTemplate :
       {mainDialogTemplate(), optionsDialogTemplate(), aboutDialogTemplate(), soundDialogTemplate()}) {
    table.dialogs.emplace(dialogTemplate.id, std::move(dialogTemplate));
  }
  table.bitmaps.emplace(resource::transportBitmap, transport_strip_139_xpm);
  table.bitmaps.emplace(resource::playListBitmap, play_list_strip_140_xpm);
  table.icons.emplace(resource::applicationIcon, std::vector<platform::XpmImage>{icon_128_xpm, icon_128_small_xpm});
  return table;
}
