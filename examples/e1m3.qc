// Waypoints for the map e1m3, team bases first. Paste the output into
// KORVEN.QC over the old block; the function's closing }; stays yours.

float() SpawnMapWaypoints_e1m3 =
{
	if (mapname == "e1m3")
	{
		SpawnWaypointNum('1792 -384 40', 2, 4, 0);
		SpawnWaypointNum('1792  -512 40', 2, 2, 0);
		// the bridge over the slime
		SpawnWaypointNum('-1120.25 640 -88.5', 1, 12, CAMP);
	SpawnWaypointNum('-1024 768 -88',1,3,0);
		SpawnWaypointNum('-1024 768.05 -88', 1, 3, 0 );

		SpawnWaypointNum('0.15 24.05 -0.04', 1, 0, JUMP);
		SpawnWaypointNum('1536 -256 40 ', 2, 9, 0);
		SpawnWaypointNum('-1280 896 -24', 1, 7, 0);

		return TRUE;
	}
};
