-- The parts of WirePlumber's own default policy that link a stream to the
-- default sink, with its default settings; nothing is remembered between runs.
components = {}

local function load_module(name, args)
  components[name] = { "libwireplumber-module-" .. name, type = "module", args = args }
end

local function load_script(name, args)
  components[name] = { name, type = "script/lua", args = args }
end

local policy = {
  ["move"] = true,
  ["follow"] = true,
  ["filter.forward-format"] = false,
  ["audio.no-dsp"] = false,
  ["duck.level"] = 0.3,
}

load_module("metadata")
load_module("default-nodes", { ["use-persistent-storage"] = false })
load_module("si-node")
load_module("si-audio-adapter")
load_module("si-standard-link")
load_module("si-audio-endpoint")
load_module("default-nodes-api")
load_module("mixer-api")
load_script("create-item.lua", policy)
load_script("policy-node.lua", policy)
load_script("suspend-node.lua")
