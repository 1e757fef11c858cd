// The development stand-in of the conference server's external API: the room lives in an iframe of this
// server's origin, and the two sides talk by postMessage, each checking who the other is.
(function () {
  'use strict';
  var script = document.currentScript;
  var serverOrigin = script ? new URL(script.src).origin : location.origin;

  function JitsiMeetExternalAPI(domain, options) {
    options = options || {};
    var origin = domain ? 'https://' + domain : serverOrigin;
    this._origin = origin;
    this._listeners = {};
    this._ready = false;
    this._pending = [];
    var settings = {
      config: options.configOverwrite || {},
      interfaceConfig: options.interfaceConfigOverwrite || {},
      userInfo: options.userInfo || {},
      parentOrigin: location.origin,
    };
    var frame = document.createElement('iframe');
    frame.src = origin + '/' + encodeURIComponent(options.roomName || '') + '#' + encodeURIComponent(JSON.stringify(settings));
    frame.allow = 'camera; microphone; display-capture; autoplay';
    frame.name = 'conference-room';
    frame.style.border = '0';
    frame.style.width = options.width === undefined ? '100%' : typeof options.width === 'number' ? options.width + 'px' : options.width;
    frame.style.height = options.height === undefined ? '100%' : typeof options.height === 'number' ? options.height + 'px' : options.height;
    (options.parentNode || document.body).appendChild(frame);
    this._frame = frame;
    var self = this;
    this._onMessage = function (e) {
      if (e.origin !== origin || e.source !== frame.contentWindow) return;
      var m = e.data;
      if (!m || m.tolvekConference !== 1 || typeof m.event !== 'string') return;
      if (m.event === 'ready') {
        self._ready = true;
        self._pending.splice(0).forEach(function (c) { self._post(c); });
        return;
      }
      self._emit(m.event, m.data || {});
    };
    window.addEventListener('message', this._onMessage);
  }

  JitsiMeetExternalAPI.prototype._post = function (command) {
    if (this._frame.contentWindow) this._frame.contentWindow.postMessage(command, this._origin);
  };
  JitsiMeetExternalAPI.prototype._emit = function (name, data) {
    (this._listeners[name] || []).slice().forEach(function (fn) {
      try { fn(data); } catch (err) { console.error(err); }
    });
  };
  JitsiMeetExternalAPI.prototype.executeCommand = function (name) {
    var command = { tolvekConference: 1, command: String(name), args: Array.prototype.slice.call(arguments, 1) };
    if (this._ready) this._post(command);
    else this._pending.push(command);
  };
  JitsiMeetExternalAPI.prototype.executeCommands = function (commands) {
    for (var name in commands) this.executeCommand.apply(this, [name].concat(commands[name]));
  };
  JitsiMeetExternalAPI.prototype.addListener = JitsiMeetExternalAPI.prototype.on = function (name, fn) {
    (this._listeners[name] = this._listeners[name] || []).push(fn);
    return this;
  };
  JitsiMeetExternalAPI.prototype.addEventListener = JitsiMeetExternalAPI.prototype.addListener;
  JitsiMeetExternalAPI.prototype.removeListener = JitsiMeetExternalAPI.prototype.off = function (name, fn) {
    this._listeners[name] = (this._listeners[name] || []).filter(function (f) { return f !== fn; });
    return this;
  };
  JitsiMeetExternalAPI.prototype.removeEventListener = JitsiMeetExternalAPI.prototype.removeListener;
  JitsiMeetExternalAPI.prototype.addEventListeners = function (map) {
    for (var name in map) this.addListener(name, map[name]);
  };
  JitsiMeetExternalAPI.prototype.getIFrame = function () { return this._frame; };
  JitsiMeetExternalAPI.prototype.dispose = function () {
    window.removeEventListener('message', this._onMessage);
    this._post({ tolvekConference: 1, command: 'hangup', args: [] });
    if (this._frame.parentNode) this._frame.parentNode.removeChild(this._frame);
    this._listeners = {};
  };

  window.JitsiMeetExternalAPI = JitsiMeetExternalAPI;
})();
