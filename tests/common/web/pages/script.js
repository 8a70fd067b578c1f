var lat = 0, lon = 0;
function setLocation(a, b) { lat = a; lon = b; }
function getLocation() { return lat + "," + lon; }
