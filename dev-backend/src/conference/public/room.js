// The room of the development conference stand-in: every participant of a room is joined to every other
// by a real peer connection; offers, answers and candidates travel over this server's signalling socket.
(function () {
  'use strict';
  var room = decodeURIComponent(location.pathname.slice(1));
  var settings = {};
  try { settings = JSON.parse(decodeURIComponent(location.hash.slice(1))) || {}; } catch (e) { settings = {}; }
  var config = settings.config || {};
  var ui = settings.interfaceConfig || {};
  var me = { name: (settings.userInfo && settings.userInfo.displayName) || 'Гость', avatar: '' };
  var parentOrigin = typeof settings.parentOrigin === 'string' ? settings.parentOrigin : null;
  var inFrame = window.parent !== window;
  var peers = new Map(); // id -> { pc, name, tile }
  var local = null;
  var ws = null;
  var left = false;
  var state = (window.__conference = { room: room, id: null, peers: peers, localStream: null, joined: false });

  function toParent(event, data) {
    if (!inFrame || !parentOrigin) return;
    try { window.parent.postMessage({ tolvekConference: 1, event: event, data: data || {} }, parentOrigin); } catch (e) { /* parent went */ }
  }

  function notice(text) {
    if (ui.DISABLE_JOIN_LEAVE_NOTIFICATIONS) return;
    var el = document.getElementById('notice');
    el.textContent = text;
    el.style.display = 'block';
    clearTimeout(notice.timer);
    notice.timer = setTimeout(function () { el.style.display = 'none'; }, 3000);
  }

  function tile(id, name, stream, isLocal) {
    var el = document.createElement('div');
    el.className = 'tile';
    el.dataset.participant = id;
    if (isLocal) el.dataset.local = '1';
    var video = document.createElement('video');
    video.autoplay = true;
    video.playsInline = true;
    video.muted = !!isLocal;
    if (stream) video.srcObject = stream;
    var label = document.createElement('span');
    label.className = 'name';
    label.textContent = name;
    el.appendChild(video);
    el.appendChild(label);
    document.getElementById('tiles').appendChild(el);
    return el;
  }

  function send(msg) {
    if (ws && ws.readyState === WebSocket.OPEN) ws.send(JSON.stringify(msg));
  }

  function connection(id, name) {
    var existing = peers.get(id);
    if (existing) return existing;
    var pc = new RTCPeerConnection({ iceServers: [] });
    var peer = { pc: pc, name: name, tile: tile(id, name, null, false), stream: new MediaStream() };
    peer.tile.querySelector('video').srcObject = peer.stream;
    peers.set(id, peer);
    if (local) local.getTracks().forEach(function (t) { pc.addTrack(t, local); });
    pc.onicecandidate = function (e) { if (e.candidate) send({ type: 'candidate', to: id, candidate: e.candidate }); };
    pc.ontrack = function (e) {
      peer.stream.addTrack(e.track);
      toParent('participantTrack', { id: id, kind: e.track.kind });
    };
    return peer;
  }

  function drop(id) {
    var peer = peers.get(id);
    if (!peer) return;
    peer.pc.close();
    peer.tile.remove();
    peers.delete(id);
  }

  function onSignal(msg) {
    switch (msg.type) {
      case 'welcome':
        state.id = msg.id;
        state.joined = true;
        toParent('videoConferenceJoined', { roomName: room, id: msg.id, displayName: me.name });
        // the newcomer calls everyone already there
        msg.peers.forEach(function (p) {
          var peer = connection(p.id, p.name);
          peer.pc.createOffer().then(function (offer) {
            return peer.pc.setLocalDescription(offer);
          }).then(function () {
            send({ type: 'offer', to: p.id, sdp: peer.pc.localDescription });
          }).catch(function (e) { console.error('offer failed', e); });
        });
        break;
      case 'joined':
        connection(msg.id, msg.name);
        notice(msg.name + ' присоединился');
        toParent('participantJoined', { id: msg.id, displayName: msg.name });
        break;
      case 'offer': {
        var peer = connection(msg.from, msg.name || '');
        peer.pc.setRemoteDescription(msg.sdp).then(function () {
          return peer.pc.createAnswer();
        }).then(function (answer) {
          return peer.pc.setLocalDescription(answer);
        }).then(function () {
          send({ type: 'answer', to: msg.from, sdp: peer.pc.localDescription });
        }).catch(function (e) { console.error('answer failed', e); });
        break;
      }
      case 'answer': {
        var p2 = peers.get(msg.from);
        if (p2) p2.pc.setRemoteDescription(msg.sdp).catch(function (e) { console.error(e); });
        break;
      }
      case 'candidate': {
        var p3 = peers.get(msg.from);
        if (p3) p3.pc.addIceCandidate(msg.candidate).catch(function (e) { console.error(e); });
        break;
      }
      case 'left': {
        var gone = peers.get(msg.id);
        if (gone) notice(gone.name + ' вышел');
        drop(msg.id);
        toParent('participantLeft', { id: msg.id });
        break;
      }
    }
  }

  function hangup() {
    if (left) return;
    left = true;
    send({ type: 'leave' });
    Array.from(peers.keys()).forEach(drop);
    if (local) local.getTracks().forEach(function (t) { t.stop(); });
    if (ws) ws.close();
    toParent('videoConferenceLeft', { roomName: room });
    toParent('readyToClose', {});
  }

  function setMic(on) {
    if (local) local.getAudioTracks().forEach(function (t) { t.enabled = on; });
    document.getElementById('mic').setAttribute('aria-pressed', String(on));
  }
  function setCam(on) {
    if (local) local.getVideoTracks().forEach(function (t) { t.enabled = on; });
    document.getElementById('cam').setAttribute('aria-pressed', String(on));
  }

  window.addEventListener('message', function (e) {
    if (!inFrame || e.source !== window.parent || (parentOrigin && e.origin !== parentOrigin)) return;
    var m = e.data;
    if (!m || m.tolvekConference !== 1 || typeof m.command !== 'string') return;
    var args = Array.isArray(m.args) ? m.args : [];
    switch (m.command) {
      case 'avatarUrl':
        me.avatar = typeof args[0] === 'string' ? args[0] : '';
        var mine = document.querySelector('.tile[data-local] img.avatar') || document.createElement('img');
        mine.className = 'avatar';
        mine.alt = '';
        if (me.avatar) mine.src = me.avatar; else mine.removeAttribute('src');
        var t = document.querySelector('.tile[data-local]');
        if (t && !mine.parentNode) t.appendChild(mine);
        state.avatarUrl = me.avatar;
        break;
      case 'displayName':
        me.name = String(args[0] || me.name);
        break;
      case 'toggleAudio':
        setMic(!(local && local.getAudioTracks().some(function (t) { return t.enabled; })));
        break;
      case 'toggleVideo':
        setCam(!(local && local.getVideoTracks().some(function (t) { return t.enabled; })));
        break;
      case 'hangup':
        hangup();
        break;
    }
  });

  document.getElementById('hangup').onclick = hangup;
  document.getElementById('mic').onclick = function () { setMic(this.getAttribute('aria-pressed') !== 'true'); };
  document.getElementById('cam').onclick = function () { setCam(this.getAttribute('aria-pressed') !== 'true'); };
  (config.customToolbarButtons || []).forEach(function (b) {
    if (!b || typeof b.text !== 'string') return;
    var btn = document.createElement('button');
    btn.type = 'button';
    btn.textContent = b.text;
    btn.dataset.customButton = String(b.id || '');
    document.getElementById('toolbar').insertBefore(btn, document.getElementById('hangup'));
  });
  window.addEventListener('pagehide', hangup);

  toParent('ready', {});
  navigator.mediaDevices.getUserMedia({ audio: true, video: true }).catch(function () {
    return navigator.mediaDevices.getUserMedia({ audio: true }).catch(function () { return new MediaStream(); });
  }).then(function (stream) {
    if (left) { stream.getTracks().forEach(function (t) { t.stop(); }); return; }
    local = stream;
    state.localStream = stream;
    setMic(!config.startWithAudioMuted);
    setCam(!config.startWithVideoMuted);
    var mineTile = tile('local', me.name, stream, true);
    if (me.avatar) {
      var img = document.createElement('img');
      img.className = 'avatar';
      img.src = me.avatar;
      mineTile.appendChild(img);
    }
    ws = new WebSocket('wss://' + location.host + '/signal');
    ws.onopen = function () { send({ type: 'join', room: room, name: me.name }); };
    ws.onmessage = function (e) {
      var msg;
      try { msg = JSON.parse(e.data); } catch (err) { return; }
      onSignal(msg);
    };
    ws.onclose = function () { if (!left) notice('Соединение с сервером потеряно'); };
  });
})();
