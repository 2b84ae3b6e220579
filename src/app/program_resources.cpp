#include "app/program_resources.h"

#include "app/dialog_templates.h"
#include "app/program_images.h"
#include "app/resource_ids.h"

platform::ResourceTable programResources() {
  platform::ResourceTable table;
  for (platform::DialogTemplate dialogTemplate :
       {mainDialogTemplate(), optionsDialogTemplate(), aboutDialogTemplate()}) {
    table.dialogs.emplace(dialogTemplate.id, std::move(dialogTemplate));
  }
  table.bitmaps.emplace(resource::transportBitmap, transportStripImage());
  table.bitmaps.emplace(resource::playListBitmap, playListStripImage());
  table.icons.emplace(resource::applicationIcon,
                      std::vector<platform::XpmImage>{applicationIconImage(), smallApplicationIconImage()});
  return table;
}
