#include "app/program_images.h"

namespace {

#include "app/icon_128.xpm"
#include "app/icon_128_small.xpm"
#include "app/play_list_strip_140.xpm"
#include "app/transport_strip_139.xpm"

}  // namespace

platform::XpmImage transportStripImage() { return transport_strip_139_xpm; }
platform::XpmImage playListStripImage() { return play_list_strip_140_xpm; }
platform::XpmImage applicationIconImage() { return icon_128_xpm; }
platform::XpmImage smallApplicationIconImage() { return icon_128_small_xpm; }
