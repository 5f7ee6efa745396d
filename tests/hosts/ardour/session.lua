-- SPDX-License-Identifier: GPL-3.0-or-later
-- Runs one step of the Ardour test inside ardour7-lua: creates or opens a session with the
-- Dummy backend, then carries out the job's actions in order. The job is a Lua file that
-- returns a table (written by kestrand-ardour-test); what happened goes to the job's results
-- file, one tab-separated fact per line, ending with "done".
--
--     ardour7-lua session.lua JOB
--
-- Actions:
--   { "record", seconds }          record the track "Take" from the Dummy backend's silence
--   { "insert" }                   insert the plug-in at the top of "Take"
--   { "show", moment }             report the value of each of the plug-in's controls
--   { "set", { { name, value } } } set the plug-in's controls, by name, as a user would
--   { "automate", name, value }    an automation lane on that control, holding the value, played
--   { "wait", seconds }            let the engine run
--   { "save", snapshot }           save the session under a snapshot name
--   { "export", name, from, to, folder }  export the master bus to folder/name.wav
--   { "enable", on }               Ardour's own bypass of the plug-in (the mixer's LED)
--   { "active", on }               activate or deactivate the plug-in insert

local job = dofile (arg[1])
local results = assert (io.open (job.results, "w"))

local function say (...)
	results:write (table.concat ({ ... }, "\t"), "\n")
	results:flush ()
end

local function check (condition, message)
	if not condition then
		error (message, 0)
	end
	return condition
end

local noGroup = PBD.GroupControlDisposition.NoGroup
local fromScript = ARDOUR.TransportRequestSource.TRS_UI
local track, insert
local exports = {} -- every SimpleExport lives until the process ends

local function startEngine ()
	ARDOUR.config ():set_hide_dummy_backend (false)
	local backend = check (AudioEngine:set_backend ("None (Dummy)", "", ""), "the Dummy backend is missing")
	backend:set_driver (job.driver)
	backend:set_device_name ("Silence")
	backend:set_buffer_size (job.block)
end

local function openSession ()
	if job.create then
		check (create_session (job.create.dir, job.create.name, job.rate), "could not create the session in " .. job.create.dir)
		local config = Session:cfg ()
		config:set_use_transport_fades (false)
		config:set_use_region_fades (false)
		config:set_native_file_data_format (ARDOUR.SampleFormat.Float)
		config:set_native_file_header_format (ARDOUR.HeaderFormat.WAVE)
		local tracks = Session:new_audio_track (2, 2, nil, 1, "Take", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
		check (tracks:size () == 1, "could not add the stereo track")
	else
		check (load_session (job.open.dir, job.open.snapshot), "could not open snapshot " .. job.open.snapshot .. " of " .. job.open.dir)
	end
	say ("rate", Session:nominal_sample_rate ())
	say ("block", Session:get_block_size ())
	track = check (Session:route_by_name ("Take"), "the session has no track Take"):to_track ()
end

-- The Kestrand insert already on the track (a reopened session), if any.
local function findInsert ()
	for i = 0, 16 do
		local processor = track:nth_plugin (i)
		if processor:isnil () then
			return nil
		end
		local candidate = processor:to_plugininsert ()
		if not candidate:isnil () and candidate:plugin (0):name () == "Kestrand" then
			return candidate
		end
	end
end

local function reportPlugin ()
	local plugin = insert:plugin (0)
	local info = plugin:get_info ()
	say ("plugin", plugin:name (), plugin:unique_id (), info.path, info.category)
end

local function controls ()
	local found = {}
	local automatable = insert:to_automatable ()
	for parameter in automatable:all_automatable_params ():iter () do
		local control = automatable:automation_control (parameter, false)
		if not control:isnil () then
			found[control:desc ().label] = control
		end
	end
	return found
end

local function record (seconds)
	track:rec_enable_control ():set_value (1, noGroup)
	Session:maybe_enable_record (false)
	Session:request_roll (fromScript)
	local until_ = seconds * Session:nominal_sample_rate ()
	while Session:transport_sample () < until_ do
		sleep (0.02)
	end
	Session:request_stop (false, false, fromScript)
	while not Session:transport_stopped () do
		sleep (0.02)
	end
	Session:disable_record (false, false)
	track:rec_enable_control ():set_value (0, noGroup)
	sleep (0.2)
	for region in track:playlist ():region_list ():iter () do
		say ("region", region:position ():samples (), region:length ():samples (), region:start ():samples ())
		local audio = region:to_audioregion ()
		for channel = 0, audio:n_channels () - 1 do
			say ("source", channel, audio:source (channel):to_filesource ():path ())
		end
	end
end

local actions = {
	record = function (step) record (step[2]) end,

	insert = function ()
		local kind = job.plugin.format == "LV2" and ARDOUR.PluginType.LV2 or ARDOUR.PluginType.VST3
		local processor = ARDOUR.LuaAPI.new_plugin (Session, job.plugin.id, kind, "")
		check (not processor:isnil (), "Ardour does not know the " .. job.plugin.format .. " plug-in " .. job.plugin.id)
		check (track:add_processor_by_index (processor, 0, nil, true) == 0, "Ardour could not insert the plug-in")
		insert = processor:to_plugininsert ()
		reportPlugin ()
	end,

	show = function (step)
		for name, control in pairs (controls ()) do
			say ("shown", step[2], name, string.format ("%.17g", control:get_value ()))
		end
	end,

	set = function (step)
		local available = controls ()
		for _, setting in ipairs (step[2]) do
			local control = check (available[setting[1]], "the plug-in has no control named " .. setting[1])
			control:set_value (setting[2], noGroup)
		end
	end,

	automate = function (step)
		local control = check (controls ()[step[2]], "the plug-in has no control named " .. step[2])
		control:alist ():add (Temporal.timepos_t (0), step[3], false, false)
		control:set_automation_state (ARDOUR.AutoState.Play)
	end,

	wait = function (step) sleep (step[2]) end,

	save = function (step)
		check (Session:save_state (step[2], false, false, false, false, false) == 0, "could not save snapshot " .. step[2])
		say ("saved", step[2])
	end,

	export = function (step)
		say ("export started", step[2])
		local export = Session:simple_export ()
		exports[#exports + 1] = export
		export:set_name (step[2])
		export:set_folder (step[5])
		export:set_range (step[3], step[4])
		check (export:set_preset (job.preset), "Ardour does not know the export preset " .. job.preset)
		check (export:run_export (), "Ardour reported a failed export of " .. step[2])
		say ("exported", step[2])
	end,

	enable = function (step) insert:enable (step[2]) end,

	active = function (step)
		if step[2] then insert:activate () else insert:deactivate () end
	end,
}

local needsInsert = { show = true, set = true, automate = true, enable = true, active = true }

local ok, message = pcall (function ()
	startEngine ()
	openSession ()
	insert = findInsert ()
	if insert then
		reportPlugin ()
	end
	for _, step in ipairs (job.actions) do
		local action = check (actions[step[1]], "unknown action " .. tostring (step[1]))
		check (insert or not needsInsert[step[1]], "there is no Kestrand insert on the track for " .. step[1])
		action (step)
	end
end)

if not ok then
	say ("error", tostring (message))
	results:close ()
	os.exit (2, false)
end

say ("done")
results:close ()
-- Ardour's own teardown is no part of the test (and not always clean headless): leave at once.
os.exit (0, false)
