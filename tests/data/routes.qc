// Four maps. dm6's waypoints are two blocks, split by a line of code;
// dm7 has a braced if/else; dm8 uses the numbers dm6 uses.

void() SpawnMapWaypoints_dm6 =
{
	SpawnWaypointNum('100 0 24', 2, 10, 0);
	SpawnWaypointNum('200 0 24', 1, 4, CAMP | DUCK);
	SpawnWaypointNum('300 0 24', 2, 30, 0); // sniper
	SpawnWaypointNum('400 0 24', 2, 20, 0);
	dprint("SpawnWaypointNum dm6: second half\n");
	SpawnWaypointNum('500 0 24', 2, 25, 0);
	SpawnWaypointNum('600 0 24', 1, 2, 0);

	// the twin of the first half's 30
	SpawnWaypointNum('700 0 24', 2, 30, 0);
	SpawnWaypointNum('800 0 24', 2, 5, 0);
};

void() SpawnMapWaypoints_dm7 =
{
	if (cvar("teamplay") == 1)
	{
		SpawnWaypointNum('10 10 10', 1, 9, 0);
		SpawnWaypointNum('20 20 20', 1, 3, 0);
	}
	else
	{
		SpawnWaypointNum('30 30 30', 1, 7, 0);
		SpawnWaypointNum('40 40 40', 1, 1, 0);
	}
};

void() SpawnMapWaypoints_dm8 =
{
	SpawnWaypointNum('1 2 3', 2, 30, 0);
	SpawnWaypointNum('4 5 6', 2, 10, 0);
};
