// Waypoints of three maps, as the bot script holds them. Only the blocks of
// SpawnWaypointNum statements are tidied; everything else stays as it is.

void() SpawnMapWaypoints_e1m1 =
{
	if (mapname == "e1m1")
	{
		dprint("SpawnWaypointNum: e1m1 /* loading\n");
		SpawnWaypointNum('128 256 24', 2, 3, 0);
		SpawnWaypointNum('64 -32 24',1,1,0);

		// the red base
		SpawnWaypointNum('-512 768 40.5', 1, 0, CAMP);
		/* an old point:
		SpawnWaypointNum('0 0 0', 1, 9, 0);
		*/
		SpawnWaypointNum('96 96 -8', 2, 1, JUMP);
		return TRUE;
	}
};

// e1m2: one block before the if, one inside it.
void() SpawnMapWaypoints_e1m2 =
{
	if (mapname == "e1m2")
	{
		SpawnWaypointNum('10 20 30', 1, 5, 0);
    SpawnWaypointNum('10 20 31', 1, 2, 0);
		SpawnWaypointNum('10 20 32', 1, 3, 0);
		if (cvar("teamplay"))
		{
			SpawnWaypointNum('40 50 60', 2, 7, 0);

			SpawnWaypointNum('40 50 61', 2, 3, DUCK);
		}
		return TRUE;
	}
};

/* e1m3 is not done yet:
		SpawnWaypointNum('1 1 1', 1, 1, 0);
*/
void() SpawnMapWaypoints_e1m3 =
{
	if (mapname == "e1m3")
	{
		bprint("say \"SpawnWaypointNum('1 2 3', 9, 9, 0); /*\"\n");
		SpawnWaypointNum('1792 -384 40', 2, 4, 0);
		SpawnWaypointNum('1792 -512 40', 2, 2, 0);
		// the bridge over the slime
		SpawnWaypointNum('-1024 768 -88', 1, 3, 0);
		SpawnWaypointNum('-1024 768 -80', 3, 3, 0);
		return TRUE;
	}
};
